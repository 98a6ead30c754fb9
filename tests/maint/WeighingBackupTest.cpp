// The weighing backup, deletion and restore on a site, with their questions and messages.
#include <filesystem>

#include "AuditRecords.h"
#include "MaintFixture.h"
#include "TempDir.h"
#include "maint/WeighingBackup.h"
#include "store/DbfFile.h"
#include "store/TableHelpers.h"

namespace mainttest {
namespace {

using maint::Outcome;

// Uses the maintenance fixture's site, with six weighings in WData and scripted answers for the
// date and file questions.
class WeighingBackupTest : public MaintFixture {
protected:
    // Supplies the period and the backup file name that the operations ask for, and records each
    // file question asked.
    ScriptedDialogs dialogs;
    // Transactions around the period 2-4 March 2024: before, in it (twice), after, one in
    // it weighed in only, one in it deleted.
    std::string before, in1, in2, after, inProcess, gone;
    WeighingBackupTest() {
        before = addWeighing(day(2024, 3, 1));
        in1 = addWeighing(day(2024, 3, 2));
        in2 = addWeighing(day(2024, 3, 4));
        after = addWeighing(day(2024, 3, 5));
        // Weighed in only (STAT 1), so the backup leaves it out and deletion keeps it, even though
        // its day is in the period.
        inProcess = addWeighing(day(2024, 3, 3), {{"STAT", Value::text("1")}});
        // Added already marked deleted; it is not backed up, and the deletion removes it along
        // with the period.
        gone = addWeighing(day(2024, 3, 3), {}, true);
        // Both ends of the period count: in1 on the 2nd and in2 on the 4th are inside it.
        dialogs.dates = maint::DateRange{day(2024, 3, 2), day(2024, 3, 4)};
    }
    // The name that the backup dialog offers as its pattern, in the site's backup folder.
    std::string backupFile() const { return backupDir + "05032024.dbf"; }
};

TEST_F(WeighingBackupTest, BackupHoldsTheCompletedTransactionsOfThePeriodWithWdataFields) {
    dialogs.file = backupFile();
    maint::FGBACKUP(cx, dialogs);
    // The only question asked is the file question, with the suggested name and folder.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "  PLEASE SELECT BACKUP FILE");
    EXPECT_EQ(dialogs.asked[0].pattern, "05032024.dbf");
    EXPECT_EQ(dialogs.asked[0].folder, backupDir);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"info|  FILE BACKUP SECTION|FILE BACKUP COMPLETED !"}));
    // Of the six, only in1 and in2 qualify: before and after fall outside the dates, inProcess is
    // not completed, and gone is marked deleted.
    EXPECT_EQ(rows(backupFile()), (std::vector<Row>{{in1, "2", false}, {in2, "2", false}}));
    auto copy = store::Table::open(backupFile(), store::OpenMode{false, true});
    auto w = openTable("WData");
    // The copy has WData's layout, field for field and in the same order.
    ASSERT_EQ(copy->fields().size(), w->fields().size());
    for (size_t i = 0; i < w->fields().size(); ++i) {
        EXPECT_EQ(copy->fields()[i].name, w->fields()[i].name);
        EXPECT_EQ(copy->fields()[i].type, w->fields()[i].type);
        EXPECT_EQ(copy->fields()[i].len, w->fields()[i].len);
        EXPECT_EQ(copy->fields()[i].dec, w->fields()[i].dec);
    }
    // A plain table, with no index or other file written beside it.
    EXPECT_TRUE(testsupport::sideFilesOf(backupFile()).empty());
}

TEST_F(WeighingBackupTest, StartAfterStopWritesAnEmptyTableAndCompletes) {
    // Start 4 March, stop 2 March: no day qualifies, yet a table is still written and the run
    // reports completion.
    dialogs.dates = maint::DateRange{day(2024, 3, 4), day(2024, 3, 2)};
    dialogs.file = backupFile();
    maint::FGBACKUP(cx, dialogs);
    EXPECT_TRUE(rows(backupFile()).empty());
    EXPECT_EQ(site.ui.lastText(), "FILE BACKUP COMPLETED !");
}

TEST_F(WeighingBackupTest, AnExistingFileIsReplacedOnlyAfterYes) {
    dialogs.file = backupFile();
    testsupport::TempDir::write(backupFile(), "old");
    // With no scripted answers the overwrite question gets No, and the old file keeps its three
    // bytes.
    maint::FGBACKUP(cx, dialogs);  // answered No
    EXPECT_EQ(testsupport::TempDir::read(backupFile()), "old");
    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"yesno|  FILE BACKUP SECTION|OVERWRITE FILE:" + backupFile() + " ?"}));
    // Yes this time, so the file is replaced by a table holding in1 and in2.
    site.ui.answers = {true};
    maint::FGBACKUP(cx, dialogs);
    EXPECT_EQ(rows(backupFile()).size(), 2u);
}

// A backup named after a file of the site is refused before anything is asked or written.
TEST_F(WeighingBackupTest, ABackupOverAFileOfTheSiteIsRefused) {
    for (const std::string name : {"WData", "wdata.ntx", "AUDIT.DBF"}) {
        SCOPED_TRACE(name);
        // The path that each name resolves to in the site folder, which the refusal message
        // quotes.
        const std::string file = store::resolveFile(site.folder() + name, ".dbf");
        const std::string before = testsupport::TempDir::read(file);
        // The site file must exist and hold bytes, or the unchanged check below would prove
        // nothing.
        ASSERT_FALSE(before.empty());
        dialogs.file = site.folder() + name;
        site.ui.shown.clear();
        // A Yes is ready for any question, so a refusal here cannot come from a No.
        site.ui.answers = {true};
        maint::FGBACKUP(cx, dialogs);
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{"info|  FILE BACKUP SECTION|CANNOT WRITE " + file +
                                                          ": A FILE OF THE SITE !"}));
        EXPECT_EQ(testsupport::TempDir::read(file), before);
    }
    // WData still holds all six weighings after the three attempts.
    EXPECT_EQ(rows().size(), 6u);
}

TEST_F(WeighingBackupTest, DeleteRemovesThePeriodAndEarlierDeletionsOnlyAfterTwoYeses) {
    // No scripted answers, so No at once; next come Yes then No; then two Yeses, the only run that
    // deletes.
    maint::FGDELETE(cx, dialogs);  // No at the first question
    EXPECT_EQ(rows().size(), 6u);
    site.ui.answers = {true, false};
    maint::FGDELETE(cx, dialogs);
    EXPECT_EQ(rows().size(), 6u);
    site.ui.shown.clear();
    site.ui.answers = {true, true};
    maint::FGDELETE(cx, dialogs);
    // The second question counts the two completed weighings weighed out in the period and the one
    // marked deleted, gone.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"yesno|  DATA DELETING|DELETING CONFIRMATION !",
                                                      "yesno|  DATA DELETING SECTION|DELETE 2 WEIGHINGS OUT "
                                                      "02/03/2024 - 04/03/2024 AND 1 MARKED DELETED ?",
                                                      "info|  DATA DELETING SECTION|DELETING COMPLETED !"}));
    // inProcess survives although its day is in the period, because it is not completed.
    EXPECT_EQ(rows(), (std::vector<Row>{{before, "2", false}, {after, "2", false}, {inProcess, "1", false}}));
    // Both WData indexes must still match the table after records are removed.
    expectWdataIndexesSound();
    // Who removed which dates, and how many records went (the earlier deletion with them);
    // the deletions answered No left nothing.
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"WEIGHING DELETE|02032024-04032024|3 RECORDS||ADMIN"}));
}

TEST_F(WeighingBackupTest, RestoreMergesByWeighInDateTimeAndNumber) {
    // The backup holds in1 and in2, as in the first test.
    ASSERT_EQ(maint::backupWeighing(cx, *dialogs.dates, backupFile()), Outcome::Done);
    // After the backup: in2 deleted for good (it is appended again), in1 marked deleted
    // (it comes back).
    ASSERT_EQ(maint::deleteWeighing(cx, maint::DateRange{day(2024, 3, 4), day(2024, 3, 4)}), Outcome::Done);
    deleteWeighing(in1);
    site.ui.shown.clear();
    maint::RestoreCounts counts;
    // in2 is absent from WData and comes back appended; in1 is present but marked deleted and
    // comes back recalled, so it is not added twice.
    ASSERT_EQ(maint::restoreWeighing(cx, backupFile(), &counts), Outcome::Done);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"info|  FILE RESTORE SECTION|FILE RESTORE COMPLETED !"}));
    EXPECT_EQ(counts.appended, 1u);
    EXPECT_EQ(counts.recalled, 1u);
    auto live = rows();
    EXPECT_EQ(std::count(live.begin(), live.end(), Row{in1, "2", false}), 1);
    EXPECT_EQ(std::count(live.begin(), live.end(), Row{in2, "2", false}), 1);
    // The second time adds nothing.
    ASSERT_EQ(maint::restoreWeighing(cx, backupFile(), &counts), Outcome::Done);
    EXPECT_EQ(counts.appended + counts.recalled, 0u);
    EXPECT_EQ(counts.present, 2u);
    EXPECT_EQ(rows(), live);
    expectWdataIndexesSound();
    // Each deletion and restore is in the audit trail: the weigh-out days of what came back.
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"WEIGHING DELETE|04032024-04032024|2 RECORDS||ADMIN",
                                        "WEIGHING RESTORE|02032024-04032024|2 RECORDS||ADMIN",
                                        "WEIGHING RESTORE||0 RECORDS||ADMIN"}));
}

TEST_F(WeighingBackupTest, ARestoredTransactionKeepsItsFiguresAndStartsItsCountsAfresh) {
    // A completed weighing in the period with print counts, scale numbers, a link, a remark and an
    // adjustment set, so the restore's handling of each can be checked.
    const std::string printed = addWeighing(day(2024, 3, 3), {{"PRINT1", Value::integer(2, 2)},
                                                              {"PRINT2", Value::integer(1, 2)},
                                                              {"SCALEIN", Value::integer(1, 1)},
                                                              {"SCALEOUT", Value::integer(2, 1)},
                                                              {"LINK", Value::text("SITE-B")},
                                                              {"REMARK3", Value::text("NOTE")},
                                                              {"ADJ_M", Value::number(1.5, 12, 4)}});
    ASSERT_EQ(maint::backupWeighing(cx, *dialogs.dates, backupFile()), Outcome::Done);
    ASSERT_EQ(maint::deleteWeighing(cx, *dialogs.dates), Outcome::Done);
    // Restores from the backup taken before the deletion, so this weighing comes back appended.
    ASSERT_EQ(maint::restoreWeighing(cx, backupFile()), Outcome::Done);
    auto w = openTable("WData");
    bool seen = false;
    for (w->setOrder(0), w->goTop(); !w->eof(); w->skip()) {
        if (w->get("TICKET1").textOrEmpty() != printed) continue;
        seen = true;
        // Weights, days, remark and adjustment come back as saved, while print counts and scale
        // numbers come back as zero and the link blank.
        EXPECT_EQ(w->get("W1").num(), 31000);
        EXPECT_EQ(w->get("W2").num(), 12500);
        EXPECT_EQ(w->get("DAYOUT").jdn(), day(2024, 3, 3));
        EXPECT_EQ(w->get("REMARK3").textOrEmpty(), xbase::padTo("NOTE", 20));
        EXPECT_EQ(w->get("ADJ_M").num(), 1.5);
        for (const char* zero : {"PRINT1", "PRINT2", "SCALEIN", "SCALEOUT"}) EXPECT_EQ(w->get(zero).num(), 0) << zero;
        EXPECT_EQ(xbase::trimBlanks(w->get("LINK").textOrEmpty()), "");
    }
    EXPECT_TRUE(seen);
    // Its next ticket prints as an original again: the restore's record, whose days hold
    // its weigh-out, is what traces a second original.
    EXPECT_EQ(testsupport::auditRecords(site.folder()).back(), "WEIGHING RESTORE|02032024-04032024|3 RECORDS||ADMIN");
}

// Backup files made by hand: records that no weighing can be are refused before anything
// of them is appended, counted in the message and the audit, and the rest restored.
TEST_F(WeighingBackupTest, RestoreRefusesRecordsThatAreNoWeighingAndKeepsTheRest) {
    // in1 and in2 are backed up and then deleted, so the backup's two good records are the only
    // ones the restore can add.
    ASSERT_EQ(maint::backupWeighing(cx, *dialogs.dates, backupFile()), Outcome::Done);
    ASSERT_EQ(maint::deleteWeighing(cx, *dialogs.dates), Outcome::Done);
    // The rows left after the deletion; the refused records must add nothing to this count.
    const std::size_t kept = rows().size();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> raw;  // stored bytes put over a good record
        std::string why;
    };
    const std::vector<Case> crafted = {
        {"letters for a weight", {{"W1", "ABCDEF"}}, "W1 ABCDEF IS NO NUMBER"},
        {"a day February lacks", {{"DAYIN", "20240231"}}, "DAYIN 20240231 IS NO DATE"},
        {"an unknown state", {{"STAT", "X"}}, "STAT X IS NO STATE"},
        {"NUL in the truck", {{"TRUCK", std::string("70\0-1", 5)}}, "TRUCK HOLDS A CONTROL BYTE"},
        {"carriage return in the truck", {{"TRUCK", "70-\r1"}}, "TRUCK HOLDS A CONTROL BYTE"},
        {"completed without its weigh-out day", {{"DAYOUT", "        "}}, "COMPLETED WITHOUT WEIGH-OUT DATE"},
        // The site's own truck 70-1234 is in process (inProcess).
        {"a second in-process record of a truck in process here",
         {{"STAT", "1"}, {"DAYOUT", "        "}},
         "TRUCK 70-1234 IS IN PROCESS HERE"},
    };
    {
        auto b = store::Table::open(backupFile(), store::OpenMode{false, false});
        // Tickets run from 0000000901, one per crafted case, and each refusal below is matched to
        // its case by that number.
        int n = 900;
        for (const Case& c : crafted) {
            b->append();
            b->put("STAT", Value::text("2"));
            b->put("TRUCK", Value::text("70-1234"));
            b->put("TICKET1", Value::text("0000000" + std::to_string(++n)));
            b->put("DAYIN", Value::date(day(2024, 3, 2)));
            b->put("TMIN", Value::text("10:00:00"));
            b->put("DAYOUT", Value::date(day(2024, 3, 2)));
            b->put("W1", Value::integer(100, 6));
            // The stored bytes go over the good values as they stand, so the restore reads exactly
            // what a hand-made file would hold.
            for (const auto& [field, bytes] : c.raw) b->putRaw(b->fieldIndex(field), bytes);
        }
        b->close();
    }
    site.ui.shown.clear();
    maint::RestoreCounts counts;
    ASSERT_EQ(maint::restoreWeighing(cx, backupFile(), &counts), Outcome::Done);
    // The two good records are in1 and in2; none of the seven crafted ones gets in.
    EXPECT_EQ(counts.appended, 2u) << "the good records of the backup";
    ASSERT_EQ(counts.refusals.size(), crafted.size());
    // Refusals come in file order, each as ticket, colon and reason: the first is 0000000901 with
    // the W1 reason.
    for (std::size_t i = 0; i < crafted.size(); ++i)
        EXPECT_EQ(counts.refusals[i], "0000000" + std::to_string(901 + i) + ": " + crafted[i].why) << crafted[i].what;
    EXPECT_EQ(rows().size(), kept + 2) << "nothing of a refused record";
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"info|  FILE RESTORE SECTION|FILE RESTORE COMPLETED !\n"
                                                      "WEIGHINGS REFUSED: 7"}));
    // A single audit record counts all seven refusals.
    EXPECT_EQ(testsupport::auditRecords(site.folder()).back(), "RESTORE REFUSED||7 RECORDS||ADMIN");
    expectWdataIndexesSound();

    // A backup whose weight is a text field: every record refused, no blank record left.
    std::vector<store::FieldDecl> fields = store::schemaOf("WData").fields;
    // The same fields as WData, except that W1 is now a six-character text field.
    for (store::FieldDecl& f : fields)
        if (f.name == "W1") f = {"W1", 'C', 6};
    const std::string wrongType = backupDir + "wrongtype.dbf";
    // A new empty table with that layout, to which one record is then added.
    store::DbfFile::create(wrongType, fields);
    {
        auto b = store::Table::open(wrongType, store::OpenMode{false, false});
        b->append();
        b->put("STAT", Value::text("2"));
        b->put("TICKET1", Value::text("0000000990"));
        b->put("DAYIN", Value::date(day(2024, 3, 2)));
        b->put("DAYOUT", Value::date(day(2024, 3, 2)));
        b->put("W1", Value::text("123"));
        b->close();
    }
    const auto before = rows();
    ASSERT_EQ(maint::restoreWeighing(cx, wrongType, &counts), Outcome::Done);
    EXPECT_EQ(counts.appended, 0u);
    // Here the reason names only the field, where the crafted W1 case also quoted the stored
    // bytes.
    EXPECT_EQ(counts.refusals, (std::vector<std::string>{"0000000990: W1 IS NO NUMBER"}));
    EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace mainttest
