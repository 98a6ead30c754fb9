// The report command: a report with its CSV copy from the dialog's defaults and the values
// given, as the user logged in, and the exit codes with the system's messages.
#include <cerrno>
#include <filesystem>
#include <functional>

#include "ReportFixture.h"
#include "WholeFileFault.h"
#include "reports/ReportCommand.h"
#include "store/Schemas.h"
#include "store/Table.h"

namespace reportstest {
namespace {

using reports::ReportCommand;

class ReportCommandTest : public ReportFixture {
protected:
    ReportCommandTest() {
        format("WEIGHED", {"INDEX COMPANY+TICKET2", "GROUP COMPANY", "CT 01 TICKET", "CD101 TICKET2", "CT 02 NET",
                           "CD302 NET", "CP 02 999,999"});
        addTransaction({{"COMPANY", Value::text("C01")}, {"DAYOUT", Value::date(day(2024, 3, 4))}});
        addTransaction({{"COMPANY", Value::text("C02")}, {"DAYOUT", Value::date(day(2024, 3, 5))}});
        addTransaction({{"COMPANY", Value::text("C03")}, {"DAYOUT", Value::date(day(2024, 3, 5))}});
    }
    ReportCommand command(std::vector<std::pair<std::string, std::string>> values = {}) {
        ReportCommand c;
        c.report = "weighed";
        c.values = std::move(values);
        return c;
    }
    int run(const ReportCommand& c) { return reports::runReportCommand(cx, printing, c); }
};

TEST_F(ReportCommandTest, PrintsTodaysReportAsTheUserLoggedInWithItsCsv) {
    ReportCommand c = command();
    c.csv = site.dir.file("out.csv");
    c.xlsx = site.dir.file("out.xlsx");
    EXPECT_EQ(run(c), 0) << site.ui.lastText();
    ASSERT_EQ(printing.printed(), 1);
    std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 0) << "weighed out the day before";
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 1);
    EXPECT_EQ(cx.text("CUSER"), "ADMIN") << "the user the caller logged in";
    EXPECT_EQ(cx.areas().areaOf("WData"), 0) << "every table closed";
    EXPECT_TRUE(cx.rt().get("cComBeg").isNil()) << "the selection values released";
    const std::string csv = testsupport::TempDir::read(c.csv);
    EXPECT_NE(csv.find("detail,C02,0000000002,18500\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("total,,GRAND TOTAL,37000\r\n"), std::string::npos) << csv;
    EXPECT_TRUE(testsupport::sideFilesOf(c.csv).empty());
    EXPECT_EQ(testsupport::TempDir::read(c.xlsx).substr(0, 2), "PK") << "a workbook (a zip file)";
    EXPECT_TRUE(testsupport::sideFilesOf(c.xlsx).empty());
}

// The copy alone lays out no page and begins no print job; it is the copy the printed
// report gives.
TEST_F(ReportCommandTest, ACsvCopyAloneBeginsNoPrintJob) {
    ReportCommand c = command();
    c.csv = site.dir.file("printed.csv");
    ASSERT_EQ(run(c), 0) << site.ui.lastText();
    c.csv = site.dir.file("alone.csv");
    reports::ReportOptions alone;
    alone.pages = false;
    ASSERT_EQ(reports::runReportCommand(cx, printing, c, alone), 0) << site.ui.lastText();
    EXPECT_EQ(printing.jobs.size(), 1u) << "the first run's job only";
    EXPECT_EQ(testsupport::TempDir::read(c.csv), testsupport::TempDir::read(site.dir.file("printed.csv")));
}

TEST_F(ReportCommandTest, DatesAndValuesNarrowTheSelection) {
    ReportCommand c = command({{"cComEnd", "c02"}});
    c.from = day(2024, 3, 4);
    EXPECT_EQ(run(c), 0) << site.ui.lastText();
    std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 0) << "beyond cComEnd";
}

TEST_F(ReportCommandTest, RefusalsGiveTheSystemsMessageAndExitCode) {
    struct Case {
        std::function<void(ReportCommand&, core::Context&)> change;
        int rc;
        std::string message;
    };
    const Case cases[] = {
        {[](ReportCommand&, core::Context& cx) { cx.setText("CTRUSTEE", std::string(1, core::kGranted)); }, 1,
         "YOU HAVE NO AUTHORITY !"},  // weighing only
        {[](ReportCommand&, core::Context& cx) { cx.setText("CUSER", ""); }, 1, "INCORRECT USER AND PASSWORD !"},
        // A "COD" code is a code-table report here, and CODLIST is none.
        {[](ReportCommand& c, core::Context&) { c.report = "CODLIST"; }, 1, "INCORRECT REPORT CODE !"},
        {[](ReportCommand& c, core::Context&) { c.report = "NOSUCH"; }, 1, "REPORT FORMAT NOT FOUND !"},
        {[](ReportCommand& c, core::Context&) {
             c.values = {{"cEject", "maybe"}};
         },
         2, "cEject MUST BE Y OR N"},
        {[](ReportCommand& c, core::Context&) { c.report = "TOOLONGCODE"; }, 2,
         "REPORT CODE IS LONGER THAN 8 CHARACTERS"},
        // The page-layout kinds print no columns: a CSV copy of them would be empty.
        {[](ReportCommand& c, core::Context&) {
             c.report = "DLIST";
             c.csv = "out.csv";
         },
         2, "A CSV COPY IS MADE OF COLUMNAR REPORTS ONLY"},
        {[](ReportCommand& c, core::Context&) {
             c.report = "INPROC";
             c.csv = "out.csv";
         },
         2, "A CSV COPY IS MADE OF COLUMNAR REPORTS ONLY"},
        {[](ReportCommand& c, core::Context&) {
             c.report = "DLIST";
             c.xlsx = "out.xlsx";
         },
         2, "A CSV COPY IS MADE OF COLUMNAR REPORTS ONLY"},
    };
    for (const Case& c : cases) {
        site.ui.shown.clear();
        cx.setText("CUSER", "ADMIN");
        cx.setText("CTRUSTEE", core::allRights());
        ReportCommand command = this->command();
        c.change(command, cx);
        EXPECT_EQ(run(command), c.rc) << c.message;
        EXPECT_EQ(site.ui.lastText(), c.message);
        EXPECT_EQ(cx.areas().areaOf("WData"), 0);
    }
    EXPECT_TRUE(printing.jobs.empty());
}

// A report that selects nothing, of either kind, ends no print job and writes no copy:
// exit code 3, and the operator is told.
TEST_F(ReportCommandTest, AReportThatFindsNothingWritesNothing) {
    format("DWEIGHED", {"I,INDEX TICKET2", "I,GROUP COMPANY", "I,BLOCK COMPANY", "D NF SAYR1 00100 wdata->TICKET2"});
    for (const char* code : {"WEIGHED", "DWEIGHED"}) {
        site.ui.shown.clear();
        ReportCommand c = command();
        c.report = code;
        c.from = c.to = day(2023, 1, 1);
        if (code[0] == 'W') c.csv = site.dir.file("empty.csv");
        EXPECT_EQ(run(c), 3) << code;
        EXPECT_EQ(site.ui.lastText(), "OUT OF DATA !") << code;
        EXPECT_EQ(printing.printed(), 0) << code;
        EXPECT_FALSE(std::filesystem::exists(site.dir.file("empty.csv")));
    }
}

// A code list reads one code table: it prints while another station holds the weighing
// table. The in-process report opens its own tables, named by their files when one fails.
TEST_F(ReportCommandTest, CodeListsAndTheInProcessReportOpenOnlyTheTablesTheyRead) {
    add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANY LIST")}});
    format("COD02", {"D NF SAYR1 00100 wdata->CODE"});
    const auto hold = [&](const char* table, const std::string& folder) {
        return store::Table::open(folder + store::schemaOf(table).name, store::OpenMode{false, false});
    };
    {
        auto held = hold("WData", cx.text("CDRV2"));
        ReportCommand c = command();
        c.report = "COD02";
        EXPECT_EQ(run(c), 0) << site.ui.lastText();
        EXPECT_EQ(printing.printed(), 1);
    }
    auto held = hold("Company", cx.text("CDRV1"));
    site.ui.shown.clear();
    ReportCommand c = command();
    c.report = "INPROC";
    EXPECT_EQ(run(c), 1);
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown[0].text, "FILE:Company OPEN ERROR !");
}

TEST_F(ReportCommandTest, ACsvThatCannotBeWrittenFailsTheCommand) {
    ReportCommand c = command();
    c.csv = site.dir.file("no/such/folder/out.csv");
    EXPECT_EQ(run(c), 1);
    EXPECT_EQ(site.ui.lastText(), "CSV FILE CANNOT BE WRITTEN !");
    EXPECT_EQ(printing.printed(), 0);

    // A disk that fills as the copy is flushed: the copy of an earlier run stays whole.
    c.csv = site.dir.file("out.csv");
    testsupport::TempDir::write(c.csv, "an earlier copy\r\n");
    site.ui.shown.clear();
    {
        testsupport::WholeFileFault full(ports::WholeFile::Step::Sync, ENOSPC);
        EXPECT_EQ(run(c), 1);
    }
    EXPECT_EQ(site.ui.lastText(), "CSV FILE CANNOT BE WRITTEN !");
    EXPECT_EQ(testsupport::TempDir::read(c.csv), "an earlier copy\r\n");
    EXPECT_TRUE(testsupport::sideFilesOf(c.csv).empty());
}

}  // namespace
}  // namespace reportstest
