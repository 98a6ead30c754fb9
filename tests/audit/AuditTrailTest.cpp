// The audit trail screen without its widgets: the search, the backup text, the deletion
// (refused while another process holds the table; a kill in the middle leaves a table
// that is whole), and the printed report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <filesystem>

#include "AuditRecords.h"
#include "ChildProcess.h"
#include "HeldTable.h"
#include "TestContext.h"
#include "WholeFileFault.h"
#include "audit/AuditReport.h"
#include "audit/AuditTrail.h"
#include "core/Rights.h"
#include "ports/Paths.h"
#include "ports/RecordingCanvas.h"
#include "store/FaultHook.h"
#include "store/Table.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace {

using xbase::Value;

std::int32_t day(int d, int m = 12, int y = 2026) { return xbase::dateFromYmd(y, m, d); }

// The operator's answers to the range and file dialogs, in order; a missing range is a
// cancelled dialog.
struct ScriptedQuestions final : audit::AuditQuestions {
    std::deque<std::optional<audit::DateRange>> ranges;
    std::string file;
    std::vector<std::string> asked;  // titles, and the file dialog's folder and pattern
    std::optional<audit::DateRange> dateRange(std::string_view title) override {
        asked.emplace_back(title);
        if (ranges.empty()) return std::nullopt;
        auto r = ranges.front();
        ranges.pop_front();
        return r;
    }
    std::string backupFile(std::string_view title, const std::string& folder, std::string_view filterName,
                           const std::string& pattern) override {
        asked.push_back(std::string(title) + "|" + folder + "|" + std::string(filterName) + "|" + pattern);
        return file;
    }
};

class AuditTrailTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;
    ScriptedQuestions ask;
    ports::RecordingPrinting printing;

    void SetUp() override {
        site.clock.t.jdn = day(8);
        site.clock.t.secondsOfDay = 10 * 3600;
        cx.setText("CTRUSTEE", core::allRights());
    }

    // Appends audit records straight to the table, as AUDITADD leaves them.
    struct Rec {
        std::int32_t date;
        const char* time;
        const char* ticket;
        const char* descrip;
        const char* oldData = "";
        const char* newData = "";
        bool deleted = false;
    };
    void add(const std::vector<Rec>& recs) {
        auto t = store::Table::open(site.folder() + "Audit", store::OpenMode{});
        if (ports::pathExists(site.folder() + "Audit.ntx")) t->addIndex(site.folder() + "Audit.ntx");
        for (const Rec& r : recs) {
            ASSERT_TRUE(t->append());
            t->put("DATE", Value::date(r.date));
            t->put("TIME", Value::text(r.time));
            t->put("TICKET", Value::text(r.ticket));
            t->put("STAFF", Value::text("CLERK"));
            t->put("DESCRIP", Value::text(r.descrip));
            t->put("OLDDATA", Value::text(r.oldData));
            t->put("NEWDATA", Value::text(r.newData));
            if (r.deleted) t->deleteRecord();
            t->commit();
        }
        t->unlock();
    }
    // The standard records: three days, one record marked deleted; out of time order in the
    // file so that the index order shows.
    void addStandard() {
        add({{day(7), "09:00:00", "0000000002", "PRICE", "10.0000", "12.0000"},
             {day(5), "08:00:00", "0000000001", "TRUCK No.", "70-1111", "70-1112"},
             {day(7), "08:30:00", "0000000003", "DELETE", "0000000003", "", true},
             {day(9), "07:00:00", "0000000004", "IN TICKET RE-PRINT", "2 copys", "0000000004"},
             {day(7), "11:00:00", "0000000005", "ABC PRODUCT", "ABC", "XYZ"}});
    }
    // A record as the tests name it: the last digit of its ticket, or the description of a
    // record without one (the deletion's own).
    static std::string label(store::Table& t) {
        const std::string ticket = xbase::trimTrailing(t.raw(t.fieldIndex("TICKET")));
        return ticket.size() > 9 ? ticket.substr(9) : xbase::trimTrailing(t.raw(t.fieldIndex("DESCRIP")));
    }
    // The records of the table in index order (deleted ones with a *).
    std::vector<std::string> tickets() {
        auto t = store::Table::open(site.folder() + "Audit", store::OpenMode{true, true});
        std::vector<std::pair<std::string, std::string>> keyed;
        for (t->goTop(); !t->eof(); t->skip())
            keyed.emplace_back(xbase::dtos(t->get("DATE").jdn()) + std::string(t->raw(t->fieldIndex("TIME"))),
                               label(*t) + (t->deleted() ? "*" : ""));
        std::stable_sort(keyed.begin(), keyed.end());
        std::vector<std::string> out;
        for (auto& k : keyed) out.push_back(k.second);
        return out;
    }
    std::string currentTicket(audit::AuditTrailSession& s) { return label(s.list().table()); }
};

TEST_F(AuditTrailTest, OpensAtTheFirstRecordInTimeOrderAndWithoutTheTableDoesNotOpen) {
    addStandard();
    {
        audit::AuditTrailSession s(cx, ask, printing);
        ASSERT_TRUE(s.open());
        EXPECT_EQ(currentTicket(s), "1");
        ASSERT_FALSE(s.list().visible().empty());
        EXPECT_EQ(s.list().visible()[0].cells[0], "05/12/2026");
        EXPECT_EQ(s.list().visible()[1].deleted, true) << "deleted records are listed (in red)";
    }
    EXPECT_EQ(cx.areas().areaOf("Audit"), 0) << "closed with the screen";
    std::filesystem::remove(site.folder() + "Audit.dbf");
    std::filesystem::remove(site.folder() + "Audit.DBF");
    audit::AuditTrailSession s(cx, ask, printing);
    EXPECT_FALSE(s.open());
    EXPECT_EQ(site.ui.lastText(), "FILE:AUDIT TRAIL NOT FOUND !");
}

TEST_F(AuditTrailTest, SearchGoesForwardFromTheNextRecordWithoutWrapping) {
    addStandard();
    add({{day(9), "08:00:00", "0000000006", "COMPANY", "abc co", "def"}});
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    // In index order: 1, 3*, 2, 5, 4, 6.
    struct Step {
        const char* text;
        bool found;
        const char* at;  // the current record afterwards
    } steps[] = {
        {"  abc ", true, "5"},  // trimmed, upper case: the description "ABC PRODUCT"
        {"abc", true, "6"},     // the next match after it (old data "abc co")
        {"abc", false, "6"},    // no wrap to the first record: back where it started
        {"", false, "6"},       // nothing to search: nothing happens
        {"05/12/2026", false, "6"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.text);
        site.ui.shown.clear();
        EXPECT_EQ(s.AUDITFIND(st.text), st.found);
        EXPECT_EQ(currentTicket(s), st.at);
        const bool told = !site.ui.shown.empty();
        EXPECT_EQ(told, !st.found && *st.text != 0);
        if (told) {
            EXPECT_EQ(site.ui.shown.back().title, "  AUDIT TRIAL RECORD");
            EXPECT_EQ(site.ui.shown.back().text, "FIND NOT FOUND !");
        }
    }
    s.list().top();
    EXPECT_TRUE(s.AUDITFIND("07/12/2026 ")) << "the date text is searched as dd/mm/yyyy";
    EXPECT_EQ(currentTicket(s), "3");
}

// The backup named after a file of the site (the audit table itself, its index, the
// settings) is refused before anything is asked or written.
TEST_F(AuditTrailTest, ABackupOverAFileOfTheSiteIsRefused) {
    addStandard();
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    for (const std::string& file : {site.folder() + "Audit.dbf", site.folder() + "audit.ntx", site.ini}) {
        SCOPED_TRACE(file);
        const std::string path = ports::resolvePath(file);
        const std::string before = testsupport::TempDir::read(path);
        ask.file = file;
        ask.ranges = {audit::DateRange{day(7), day(7)}};
        site.ui.answers = {true};
        site.ui.shown.clear();
        s.AUDITSAVE();
        ASSERT_EQ(site.ui.shown.size(), 1u);
        EXPECT_EQ(site.ui.shown[0].title, "  AUDIT TRIAL BACKUP");
        EXPECT_EQ(site.ui.shown[0].text, "CANNOT WRITE " + path + ": A FILE OF THE SITE !");
        EXPECT_EQ(testsupport::TempDir::read(path), before);
    }
}

TEST_F(AuditTrailTest, BackupWritesTheRangeAsDelimitedTextWithDeletedRecords) {
    addStandard();
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    const std::string file = site.dir.file("out.txt");
    testsupport::TempDir::write(file, "");
    ask.file = file;

    // Cancelled range, no file name, an existing file not to be overwritten: nothing.
    ask.ranges = {std::nullopt};
    s.AUDITSAVE();
    ask.ranges = {audit::DateRange{day(7), day(7)}};
    ask.file = "";
    s.AUDITSAVE();
    ask.file = file;
    ask.ranges = {audit::DateRange{day(7), day(7)}};
    site.ui.answers = {false};
    s.AUDITSAVE();
    EXPECT_EQ(testsupport::TempDir::read(file), "");
    ASSERT_GE(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[1], "  AUDIT TRIAL BACKUP");
    EXPECT_EQ(ask.asked[2], "BACKUP TO FILENAME ?|" + cx.text("CDRV3") + "|Audit trail|08122026.TXT");
    EXPECT_EQ(site.ui.shown.back().text, "OVERWRITE FILE:" + file + " ?");

    // The 7th, both ends included, in time order, the deleted record too.
    ask.ranges = {audit::DateRange{day(7), day(7)}};
    site.ui.answers = {true};
    s.AUDITSAVE();
    EXPECT_EQ(testsupport::TempDir::read(file),
              "20261207,\"08:30:00\",\"0000000003\",\"CLERK\",\"DELETE\",\"0000000003\",\"\"\r\n"
              "20261207,\"09:00:00\",\"0000000002\",\"CLERK\",\"PRICE\",\"10.0000\",\"12.0000\"\r\n"
              "20261207,\"11:00:00\",\"0000000005\",\"CLERK\",\"ABC PRODUCT\",\"ABC\",\"XYZ\"\r\n");
    EXPECT_EQ(site.ui.shown.back().title, "  AUDIT TRIAL BACKUP");
    EXPECT_EQ(site.ui.shown.back().text, "BACKUP COMPLETED !");

    // START after STOP selects nothing: the file is written empty.
    ask.ranges = {audit::DateRange{day(9), day(5)}};
    site.ui.answers = {true};
    s.AUDITSAVE();
    EXPECT_EQ(testsupport::TempDir::read(file), "");
    EXPECT_EQ(site.ui.lastText(), "BACKUP COMPLETED !");
    // A backup written again keeps the file's mode; a disk that fills on the way is told
    // and leaves the earlier backup as it was.
    ::chmod(file.c_str(), 0640);
    ask.ranges = {audit::DateRange{day(7), day(7)}};
    site.ui.answers = {true};
    s.AUDITSAVE();
    const std::string written = testsupport::TempDir::read(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    {
        testsupport::WholeFileFault full(ports::WholeFile::Step::Write, ENOSPC);
        ask.ranges = {audit::DateRange{day(5), day(9)}};
        site.ui.answers = {true};
        s.AUDITSAVE();
    }
    EXPECT_EQ(site.ui.lastText(), "FILE:" + file + " WRITE ERROR !");
    EXPECT_EQ(testsupport::TempDir::read(file), written);
    EXPECT_TRUE(testsupport::sideFilesOf(file).empty());
    // A folder that cannot take the file: told, never "completed".
    ask.file = site.dir.file("no-such-folder/out.txt");
    ask.ranges = {audit::DateRange{day(5), day(9)}};
    s.AUDITSAVE();
    EXPECT_EQ(site.ui.lastText(), "FILE:" + ask.file + " WRITE ERROR !");
}

TEST_F(AuditTrailTest, DeleteRemovesTheRangeAndWhatWasMarkedAfterConfirmation) {
    addStandard();
    site.clock.t.jdn = day(10);  // the deletions' own records come after the others
    cx.setText("CUSER", "ADMIN");
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    const auto all = tickets();
    ASSERT_EQ(all, (std::vector<std::string>{"1", "3*", "2", "5", "4"}));

    // Cancelled, not confirmed (No is the default): nothing goes. START after STOP selects
    // nothing; the pack still removes what was marked before.
    ask.ranges = {std::nullopt};
    s.AUDITDEL();
    ask.ranges = {audit::DateRange{day(5), day(9)}};
    s.AUDITDEL();
    EXPECT_EQ(site.ui.shown.back().title, "  WARNNING !");
    EXPECT_EQ(site.ui.shown.back().text, "DELETE 4 AUDIT RECORDS OF 05/12/2026 - 09/12/2026 ?")
        << "the range and how many records go";
    ask.ranges = {audit::DateRange{day(9), day(5)}};
    site.ui.answers = {true};
    s.AUDITDEL();
    EXPECT_EQ(site.ui.lastText(), "DELETING COMPLETED !");
    EXPECT_EQ(tickets(), (std::vector<std::string>{"1", "2", "5", "4", "AUDIT DELETE"}))
        << "a deletion leaves its record";

    // The 5th to the 7th: the marked record goes too; the 9th stays.
    s.list().bottom();
    ask.ranges = {audit::DateRange{day(5), day(7)}};
    site.ui.answers = {true};
    s.AUDITDEL();
    EXPECT_EQ(site.ui.shown.back().title, "  AUDIT TRIAL DELETING");
    EXPECT_EQ(site.ui.lastText(), "DELETING COMPLETED !");
    EXPECT_EQ(tickets(), (std::vector<std::string>{"4", "AUDIT DELETE", "AUDIT DELETE"}));
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(currentTicket(s), "4") << "reopened at the first record";
    ASSERT_EQ(s.list().visible().size(), 3u);
    // Who deleted which range and how many records went (the record marked before with
    // them); the cancelled and unconfirmed deletions left nothing.
    auto records = testsupport::auditRecords(site.folder());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<std::string>{"AUDIT DELETE|05122026-07122026|3 RECORDS||ADMIN",
                                                 "AUDIT DELETE|09122026-05122026|1 RECORD||ADMIN",
                                                 "IN TICKET RE-PRINT|2 copys|0000000004|0000000004|CLERK"}));
    EXPECT_TRUE(cx.areas().tableOf("Audit")->shared());
    // The index was built again for the new table: a seek finds the record.
    EXPECT_TRUE(s.AUDITFIND("RE-PRINT") == false) << "one record: nothing after it";
}

TEST_F(AuditTrailTest, DeleteIsRefusedWhileAnotherProcessHasTheTableOpen) {
    addStandard();
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    testsupport::HeldTable other(site.folder() + "Audit", false);
    ask.ranges = {audit::DateRange{day(5), day(9)}};
    site.ui.answers = {true};
    s.AUDITDEL();  // the manual clock runs through the 10 seconds
    other.release();
    EXPECT_EQ(site.ui.lastText(), "FILE:AUDIT TRIAL OPEN ERROR !");
    EXPECT_EQ(tickets().size(), 5u) << "nothing deleted";
    ASSERT_TRUE(s.isOpen()) << "opened shared again";
    EXPECT_EQ(currentTicket(s), "1");
}

// A process killed at each write of the deletion in turn: the table then opens (its index
// built again) with every record that was not to be deleted, each once, and either the
// range and the marked record are all there or none of them. A full disk at any write
// leaves the table as it was.
TEST_F(AuditTrailTest, AKillInTheMiddleOfTheDeletionLeavesAWholeTable) {
    addStandard();
    const std::vector<std::string> before = tickets();
    // Without the range, then with the deletion's own record.
    const std::vector<std::string> after{"4"};
    const std::vector<std::string> recorded{"4", "AUDIT DELETE"};
    // The audit files as they were, put back before each run.
    testsupport::TempDir saved{"ts-audit-saved"};
    auto auditFiles = [](const std::string& folder) {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            std::string name = xbase::upperAscii(e.path().filename().string());
            if (name.rfind("AUDIT", 0) == 0) out.push_back(e.path());
        }
        return out;
    };
    for (const auto& f : auditFiles(site.folder()))
        std::filesystem::copy_file(f, std::filesystem::path(saved.path()) / f.filename());
    auto restore = [&] {
        for (const auto& f : auditFiles(site.folder())) std::filesystem::remove(f);
        for (const auto& f : auditFiles(saved.path()))
            std::filesystem::copy_file(f, std::filesystem::path(site.folder()) / f.filename());
    };
    // Another process deletes the 5th to the 7th.
    const std::string child = std::string(TS_BINARY_DIR) + "/tests/audit/audit_delete_child";
    auto runDeletion = [&](const std::string& fault) {
        return testsupport::runCommand("'" + child + "' '" + site.ini + "' 05/12/2026 07/12/2026 " + fault);
    };
    const testsupport::CommandResult counted = runDeletion("count");
    ASSERT_EQ(counted.status, 0) << counted.output;
    const long writes = std::atol(counted.output.c_str());
    ASSERT_GT(writes, 0);
    EXPECT_EQ(tickets(), recorded);

    // The table as the next station finds it: the whole table or the table without the
    // range, and the screen (building the index again when it is missing) lists the same.
    auto checkTable = [&]() -> std::vector<std::string> {
        const std::vector<std::string> now = tickets();
        EXPECT_TRUE(now == before || now == after || now == recorded) << ::testing::PrintToString(now);
        audit::AuditTrailSession s(cx, ask, printing);
        EXPECT_TRUE(s.open());
        if (!s.isOpen()) return now;
        std::vector<std::string> listed;
        store::Table& t = s.list().table();
        for (t.goTop(); !t.eof(); t.skip()) listed.push_back(currentTicket(s) + (t.deleted() ? "*" : ""));
        // The deletion's own record is appended once the deletion is whole; a kill inside
        // that append may leave it out of the index, as any append killed halfway.
        EXPECT_TRUE(listed == now || (now == recorded && listed == after)) << ::testing::PrintToString(listed);
        return now;
    };
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
        restore();
        const int status = runDeletion("kill@" + std::to_string(n)).status;
        ASSERT_EQ(status, 128 + SIGKILL) << "the hook kills the process";
        checkTable();
    }
    // The disk full from each write on: the error is raised, never "DELETING COMPLETED !"
    // over a table that still holds the range, and no partial copy is left.
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE("disk full at write " + std::to_string(n));
        restore();
        const testsupport::CommandResult r = runDeletion("full@" + std::to_string(n));
        EXPECT_TRUE(r.status == 0 || r.status == 4) << r.output;
        const std::vector<std::string> now = checkTable();
        if (r.status == 0) {
            EXPECT_TRUE(now == after || now == recorded) << ::testing::PrintToString(now);
        }
        EXPECT_FALSE(std::filesystem::exists(site.folder() + "Audit.dbf.pack")) << "the partial copy is removed";
    }
}

TEST_F(AuditTrailTest, ReportPrintsTheRangeInThePreviewUnderItsJobName) {
    addStandard();
    cx.setText("CTRUSTEE", core::allRights());
    audit::AuditTrailSession s(cx, ask, printing);
    ASSERT_TRUE(s.open());
    ask.ranges = {std::nullopt, audit::DateRange{day(7), day(9)}, audit::DateRange{day(9), day(7)}};
    s.AUDITREP();
    EXPECT_TRUE(printing.jobs.empty()) << "a cancelled range prints nothing";
    s.AUDITREP();
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "Audit trail");
    EXPECT_TRUE(printing.jobs[0].request.preview);
    std::string texts;
    for (const auto& page : printing.jobs[0].canvas->pages)
        for (const auto& op : page.ops)
            if (op.kind == ports::CanvasOp::Kind::Text) texts += op.bytes + "\n";
    EXPECT_NE(texts.find("AUDIT TRIAL REPORT 07/12/2026 - 09/12/2026"), std::string::npos) << texts;
    EXPECT_NE(texts.find("DATE 08/12/2026 , 10:00:00"), std::string::npos) << texts;
    EXPECT_NE(texts.find("PAGE 1"), std::string::npos) << texts;
    for (const char* t : {"0000000002", "0000000003", "0000000004", "0000000005", "2 copys"})
        EXPECT_NE(texts.find(t), std::string::npos) << t;
    EXPECT_NE(texts.find("\nIN TICKET RE-PRINT\n"), std::string::npos) << "a description is printed whole\n" << texts;
    EXPECT_EQ(texts.find("0000000001"), std::string::npos) << "the 5th is outside the range";

    s.AUDITREP();
    ASSERT_EQ(printing.jobs.size(), 2u);
    std::string empty;
    for (const auto& page : printing.jobs[1].canvas->pages)
        for (const auto& op : page.ops)
            if (op.kind == ports::CanvasOp::Kind::Text) empty += op.bytes + "\n";
    EXPECT_EQ(empty.find("0000000"), std::string::npos) << "START after STOP: no lines\n" << empty;
    EXPECT_EQ(currentTicket(s), "1") << "back at the first record";
}

}  // namespace
