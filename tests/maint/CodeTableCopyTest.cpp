// TABLE BACKUP and TABLE RESTORE: byte-for-byte copies in their order, with their notes,
// questions and refusals.
#include <filesystem>

#include "AuditRecords.h"
#include "MaintFixture.h"
#include "TempDir.h"
#include "maint/CodeTableCopy.h"
#include "maint/MaintTexts.h"

namespace mainttest {
namespace {

class CodeTableCopyTest : public MaintFixture {
protected:
    ScriptedDialogs dialogs;
    const std::vector<std::string> files = {"Cartype", "Company",  "Product", "Subcon",
                                            "TruckDT", "Userlist", "Replist"};
    CodeTableCopyTest() {
        cx.setText("CTABLE", "Contractor");
        auto t = openTable("Company");
        t->append();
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
        EXPECT_EQ(testsupport::TempDir::read(backupDir + f + ".dbf"),
                  testsupport::TempDir::read(site.folder() + f + ".dbf"))
            << f;
        EXPECT_FALSE(std::filesystem::exists(backupDir + f + ".ntx")) << f;
    }
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].title, "  CODE TABLE BACKUP SECTION");
    EXPECT_EQ(site.ui.shown[0].text, "TABLE BACKUP COMPLETED !");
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
    std::filesystem::remove(backupDir + "Product.dbf");
    site.ui.shown.clear();
    site.ui.answers = {false, true};  // Cartype: No; Company: Yes; the rest No
    maint::FCRESTORE(cx, dialogs);
    const auto& shown = site.ui.shown;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "OVERWRITE FILE:" + site.folder() + "Cartype.dbf ?");
    EXPECT_EQ(shown[0].title, "  FILE RESTORE SECTION");
    EXPECT_EQ(shown[2].text, "FILE:" + backupDir + "Product.dbf NOT FOUND !");
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Company.dbf"), backedUp);
    // The restored table's old index is gone: the next open builds it from its records.
    EXPECT_FALSE(std::filesystem::exists(site.folder() + "Company.ntx"));
    EXPECT_TRUE(std::filesystem::exists(site.folder() + "Cartype.ntx"));
    // The table put back is in the audit trail with the records it now holds; the ones
    // declined or missing are not.
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"TABLE RESTORE|Company.dbf|1 RECORD||ADMIN"}));
    // Six tables were asked for (the user table is not ticked), one was put back.
    EXPECT_EQ(shown.back().text, "TABLE RESTORE COMPLETED, 5 OF 6 TABLES NOT COPIED !");
}

TEST_F(CodeTableCopyTest, RestoreShowsTheTablesItReplacesWithTheUserTableUnticked) {
    maint::FCBACKUP(cx, dialogs);
    // Since the backup a user was added: a restore must not take it away unasked.
    auto users = openTable("Userlist");
    users->append();
    users->put("CODE", Value::text("NEW"));
    users->close();
    const std::string liveUsers = testsupport::TempDir::read(site.folder() + "Userlist.dbf");
    site.ui.shown.clear();
    site.ui.answers = std::deque<bool>(7, true);
    maint::FCRESTORE(cx, dialogs);
    EXPECT_EQ(dialogs.offered, (std::vector<std::string>{"TYPE TABLE (Cartype.dbf)", "COMPANY TABLE (Company.dbf)",
                                                         "PRODUCT TABLE (Product.dbf)", "CONTRACTOR TABLE (Subcon.dbf)",
                                                         "TRUCK TABLE (TruckDT.dbf)", "USER TABLE (Userlist.dbf)",
                                                         "REPORT TABLE (Replist.dbf)"}));
    EXPECT_EQ(dialogs.offeredTicks, (std::vector<bool>{true, true, true, true, true, false, true}));
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Userlist.dbf"), liveUsers);
    EXPECT_EQ(site.ui.lastText(), "TABLE RESTORE COMPLETED !");
    EXPECT_EQ(testsupport::auditRecords(site.folder()).size(), 6u);

    // Ticked by the operator, it is put back; CANCEL puts back nothing.
    dialogs.choose = [](std::vector<bool> t) {
        t[5] = true;
        return std::optional<std::vector<bool>>(t);
    };
    site.ui.answers = std::deque<bool>(7, true);
    maint::FCRESTORE(cx, dialogs);
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Userlist.dbf"),
              testsupport::TempDir::read(backupDir + "Userlist.dbf"));
    dialogs.choose = [](std::vector<bool>) { return std::optional<std::vector<bool>>(); };
    site.ui.shown.clear();
    maint::FCRESTORE(cx, dialogs);
    EXPECT_TRUE(site.ui.shown.empty()) << "nothing asked, nothing said";
}

TEST(MaintEndText, TheEndSaysHowManyTablesDidNotComeThrough) {
    struct Case {
        int asked, copied;
        const char* text;
    } cases[] = {
        {7, 7, "TABLE BACKUP COMPLETED !"},
        {7, 6, "TABLE BACKUP COMPLETED, 1 OF 7 TABLES NOT COPIED !"},
        {1, 0, "TABLE BACKUP COMPLETED, 1 OF 1 TABLE NOT COPIED !"},
        {0, 0, "TABLE BACKUP COMPLETED !"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maint::endText(maint::kTableBackupDone, c.asked, c.copied, "NOT COPIED"), c.text)
            << c.asked << " " << c.copied;
}

TEST_F(CodeTableCopyTest, ATableInUseIsNotRestoredUnderIt) {
    maint::FCBACKUP(cx, dialogs);
    const std::string live = testsupport::TempDir::read(site.folder() + "Company.dbf");
    auto open = store::Table::open(site.folder() + "Company", store::OpenMode{true, false});
    site.ui.answers = {true};
    EXPECT_EQ(maint::BACKLOOP(cx, backupDir + "Company.dbf", site.folder() + "Company.dbf", true),
              maint::CopyResult::Busy);
    EXPECT_EQ(site.ui.lastText(), "FILE:" + site.folder() + "Company.dbf BUSY !");
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Company.dbf"), live);
    EXPECT_TRUE(testsupport::auditRecords(site.folder()).empty()) << "nothing restored, nothing recorded";
}

// A backup is a copy beside the site's tables: one whose target is a table of the site
// (the backup folder set to the data folder) is refused, and the table stays as it is.
TEST_F(CodeTableCopyTest, ABackupOverATableOfTheSiteIsRefused) {
    const std::string live = testsupport::TempDir::read(site.folder() + "Company.dbf");
    site.ui.answers = {true};
    EXPECT_EQ(maint::BACKLOOP(cx, site.folder() + "Product.dbf", site.folder() + "Company.dbf", false),
              maint::CopyResult::Failed);
    EXPECT_EQ(site.ui.lastText(), "CANNOT WRITE " + site.folder() + "Company.dbf: A FILE OF THE SITE !");
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "Company.dbf"), live);
}

}  // namespace
}  // namespace mainttest
