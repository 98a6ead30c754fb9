// The in-process report (INREPORT): the open transactions in "stat+truck" order with the
// deleted ones passed over, its own values and sections, and its messages.
#include "LayoutLines.h"
#include "ReportFixture.h"
#include "reports/InProcessReport.h"

namespace reportstest {
namespace {

using reports::ReportOutcome;

// Adds the fixture's helpers for writing open transactions straight into WData and for deleting a
// record by its number.
class InProcessReportTest : public ReportFixture {
protected:
    // Appends one open transaction: STAT "1", with the weigh-out ticket, date, time and W2 left
    // empty, and company C01 and product P01. The fields in more are written after the defaults,
    // so they override them. For example, record 3 becomes company C02. TICKET1 takes the next
    // ten-digit number from tickets.
    void inProcess(const char* truck, Fields more = {}) {
        std::vector<std::pair<const char*, Value>> f = {{"STAT", Value::text("1")},   {"TRUCK", Value::text(truck)},
                                                        {"TICKET2", Value::text("")}, {"DAYOUT", Value::date(0)},
                                                        {"TMOUT", Value::text("")},   {"W2", Value::integer(0, 6)}};
        f.insert(f.end(), more.begin(), more.end());
        auto w = openWData();
        char number[16];
        std::snprintf(number, sizeof number, "%010d", ++tickets);
        w->append();
        w->put("TICKET1", Value::text(number));
        w->put("COMPANY", Value::text("C01"));
        w->put("PRODUCT", Value::text("P01"));
        for (const auto& [name, v] : f) w->put(name, v);
        w->close();
    }
    // Records are numbered in the order they were appended, so deleteRecord(4) removes the fourth
    // appended record. WData is opened here without its indexes, and the record is only marked as
    // deleted.
    void deleteRecord(std::uint32_t recno) {
        auto w = store::Table::open(site.folder() + "WData", store::OpenMode{false, false});
        w->goTo(recno);
        w->deleteRecord();
        w->close();
    }
};

// The G, B, E and S lines print "NEVER ..." text, so any of them showing up in the output means
// INREPORT printed a section it should not. The D line ends with nPgNo+nSub+nSum as one digit, and
// the expected "0" shows all three are zero for every line.
const std::vector<std::string> kInProc = {
    // The weighing report's settings mean nothing here but LEFTM and STYLE.
    settingLine("I,INDEX", "ticket1"),
    settingLine("I,CONDI", ".F."),
    settingLine("I,LEFTM", "50"),
    layoutLine('H', "LF", "SAYC3", "00400", "cRepName"),
    layoutLine('G', "LF", "SAYR1", "00100", "'NEVER G'"),
    layoutLine('B', "LF", "SAYR1", "00100", "'NEVER B'"),
    layoutLine('D', "LF", "SAYR1", "00100",
               "TRIM(wdata->TRUCK)+' '+TRIM(Company->NAME)+' '+LTRIM(STR(nItem))+' '+STR(nPgNo+nSub+nSum,1)"),
    layoutLine('E', "LF", "SAYR1", "00100", "'NEVER E'"),
    layoutLine('S', "LF", "SAYR1", "00100", "'NEVER S'"),
    layoutLine('T', "LF", "SAYR1", "00100", "'ON SITE '+LTRIM(STR(nItem))"),
};

// Record 2 is left out because it has been weighed out, and record 4 because it was deleted. The
// two 82-2222 records keep their append order (C01 before C03). nItem counts only the listed
// transactions, 1 to 4, which is why the T line reads "ON SITE 4".
TEST_F(InProcessReportTest, OpenTransactionsInTruckOrderPassingOverDeletedOnes) {
    inProcess("82-2222");                                     // 1
    addTransaction({{"TRUCK", Value::text("80-0000")}});      // 2 weighed out: not listed
    inProcess("70-1111", {{"COMPANY", Value::text("C02")}});  // 3
    inProcess("90-9999");                                     // 4 deleted below
    inProcess("82-2222", {{"COMPANY", Value::text("C03")}});  // 5 the same truck again
    inProcess("91-0000");                                     // 6
    deleteRecord(4);
    format("inproc", kInProc);
    ASSERT_EQ(reports::INREPORT(cx, printing), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "IN-PROCESS TRUCK Report");
    EXPECT_EQ(printing.jobs[0].request.printer, "REPORT");
    EXPECT_TRUE(printing.jobs[0].request.preview);
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"TRUCK IN-PROCESS REPORT", "70-1111 SECOND COMPANY 1 0",
                                                    "82-2222 FIRST COMPANY 2 0", "82-2222 THIRD COMPANY 3 0",
                                                    "91-0000 FIRST COMPANY 4 0", "ON SITE 4"}));
    // LEFTM moves the positions (1.00 inch plus 0.50).
    EXPECT_EQ(printing.last()->pages[0].ops[1].x, 300);
    EXPECT_TRUE(messages().empty());
    // It closes every table it opened.
    EXPECT_EQ(cx.areas().areaOf("WData"), 0);
    EXPECT_EQ(cx.areas().areaOf("RepPrn"), 0);
}

// In the first run the only record is weighed out, so the job is begun and ended with nothing
// drawn, and the message box appears afterwards.
TEST_F(InProcessReportTest, NothingPrintedGivesAnEmptyJobThenOutOfData) {
    addTransaction({});
    format("inproc", kInProc);
    // No open transaction: a job with nothing drawn, then the message.
    EXPECT_EQ(reports::INREPORT(cx, printing), ReportOutcome::OutOfData);
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].state, ports::RecordingPrinting::Job::State::Ended);
    EXPECT_TRUE(allTexts().empty());
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].text, "Out of data !");
    EXPECT_EQ(site.ui.shown[0].title, "  In-Process Truck Report");
    // Only a deleted one: it starts a page (its top), but no transaction and no T.
    inProcess("70-1111");
    deleteRecord(2);
    // The first run's message is cleared so that messages() shows only the second run's message.
    site.ui.shown.clear();
    EXPECT_EQ(reports::INREPORT(cx, printing), ReportOutcome::OutOfData);
    EXPECT_EQ(allTexts(), std::vector<std::string>{"TRUCK IN-PROCESS REPORT"});
    EXPECT_EQ(messages(), std::vector<std::string>{"Out of data !"});
}

// No "inproc" format is written here, so the report stops before beginning a job, and the message
// names the format file InProc.txt.
TEST_F(InProcessReportTest, WithoutItsFormatNothingIsPrinted) {
    inProcess("70-1111");
    EXPECT_EQ(reports::INREPORT(cx, printing), ReportOutcome::FormatNotFound);
    EXPECT_EQ(messages(), std::vector<std::string>{"REPORT FORMAT FILE:InProc.txt NOT FOUND !"});
    EXPECT_EQ(site.ui.shown[0].title, "  REPORT SECTION");
    EXPECT_TRUE(printing.jobs.empty());
}

}  // namespace
}  // namespace reportstest
