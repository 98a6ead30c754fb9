// TABLE BACKUP and TABLE RESTORE: byte-for-byte copies in their order, with their notes,
// questions and refusals.
#include <filesystem>

#include "AuditRecords.h"
#include "MaintFixture.h"
#include "TempDir.h"
#include "maint/CodeTableCopy.h"

namespace mainttest {
namespace {

// Runs the code-table backup and restore over a site whose Company table holds one record, C01.
// The backup must write the seven tables into backupDir as exact .dbf copies, in the order of its
// progress notes, with no index files. The restore asks before overwriting each file, using
// site.ui.answers, and reports a missing backup. It also removes the index of each table it puts
// back and writes an audit entry only for those tables. A table held open elsewhere is refused as
// busy and left unchanged.
class CodeTableCopyTest : public MaintFixture {
protected:
    ScriptedDialogs dialogs;
    const std::vector<std::string> files = {"Cartype", "Company",  "Product", "Subcon",
                                            "TruckDT", "Userlist", "Replist"};
    CodeTableCopyTest() {
        cx.setText("CTABLE", "Contractor");
        auto t = openTable("Company");
        t->append();
        // This record makes the backed-up Company differ from its later state with C02, so the
        // restore's effect can be seen in the bytes.
        t->put("CODE", Value::text("C01"));
        t->close();
    }
};

TEST_F(CodeTableCopyTest, BackupCopiesTheSevenFilesByteForByteInOrder) {
    maint::FCBACKUP(cx, dialogs);
    EXPECT_EQ(dialogs.notes,
              (std::vector<std::string>{
                  "  CODE TABLE BACKUP SECTION|TYPE TABLE", "  CODE TABLE BACKUP SECTION|COMPANY TABLE",
                  "  CODE TABLE BACKUP SECTION|PRODUCT TABLE", "  CODE TABLE BACKUP SECTION|CONTRACTOR TABLE",
                  "  CODE TABLE BACKUP SECTION|TRUCK TABLE", "  CODE TABLE BACKUP SECTION|USER TABLE",
                  "  CODE TABLE BACKUP SECTION|REPORT TABLE"}));
    for (const std::string& f : files) {
        // Each table must match its backup byte for byte, and no .ntx may be copied alongside it.
        EXPECT_EQ(testsupport::TempDir::read(backupDir + f + ".dbf"),
                  testsupport::TempDir::read(site.folder() + f + ".dbf"))
            << f;
        EXPECT_FALSE(std::filesystem::exists(backupDir + f + ".ntx")) << f;
    }
    // The backup shows nothing through the site UI; its progress goes only to dialogs.notes.
    EXPECT_TRUE(site.ui.shown.empty());
}

TEST_F(CodeTableCopyTest, RestoreAsksBeforeOverwritingAndLeavesTheIndexToBeRebuilt) {
    maint::FCBACKUP(cx, dialogs);
    const std::string backedUp = testsupport::TempDir::read(site.folder() + "Company.dbf");
    {
        auto t = openTable("Company");
        t->append();
        t->put("CODE", Value::text("C02"));
        t->close();
    }
    // With Product's backup gone, the restore reaches Product with nothing to copy, and shown[2]
    // checks the NOT FOUND notice it gives instead of a question.
    std::filesystem::remove(backupDir + "Product.dbf");
    site.ui.answers = {false, true};  // Cartype: No; Company: Yes; the rest No
    maint::FCRESTORE(cx, dialogs);
    const auto& shown = site.ui.shown;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "OVERWRITE FILE:" + site.folder() + "Cartype.dbf ?");
    EXPECT_EQ(shown[0].title, "  FILE RESTORE SECTION");
    EXPECT_EQ(shown[2].text, "FILE:" + backupDir + "Product.dbf NOT FOUND !");
    // After a Yes answer, Company holds the backed-up bytes again, so the C02 record added after
    // the backup is gone.
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Company.dbf"), backedUp);
    // The restored table's old index is gone: the next open builds it from its records.
    EXPECT_FALSE(std::filesystem::exists(site.folder() + "Company.ntx"));
    EXPECT_TRUE(std::filesystem::exists(site.folder() + "Cartype.ntx"));
    // The table put back is in the audit trail with the records it now holds; the ones
    // declined or missing are not.
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"TABLE RESTORE|Company.dbf|1 RECORD||ADMIN"}));
}

TEST_F(CodeTableCopyTest, ATableInUseIsNotRestoredUnderIt) {
    maint::FCBACKUP(cx, dialogs);
    const std::string live = testsupport::TempDir::read(site.folder() + "Company.dbf");
    // This handle stays open until the test ends, so Company is in use for the whole BACKLOOP
    // call.
    auto open = store::Table::open(site.folder() + "Company", store::OpenMode{true, false});
    // The overwrite question is answered Yes, so the Busy result comes from the open table and not
    // from a declined question.
    site.ui.answers = {true};
    EXPECT_EQ(maint::BACKLOOP(cx, backupDir + "Company.dbf", site.folder() + "Company.dbf", true),
              maint::CopyResult::Busy);
    EXPECT_EQ(site.ui.lastText(), "FILE:" + site.folder() + "Company.dbf BUSY !");
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Company.dbf"), live);
    EXPECT_TRUE(testsupport::auditRecords(site.folder()).empty()) << "nothing restored, nothing recorded";
}

}  // namespace
}  // namespace mainttest
