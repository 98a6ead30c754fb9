// The report command: its arguments, a report with its CSV copy from the dialog's
// defaults and the values given, and the exit codes with the system's messages.
#include <filesystem>
#include <functional>

#include "ReportFixture.h"
#include "reports/ReportCommand.h"

namespace reportstest {
namespace {

using reports::ReportCommand;

TEST(ReportCommandArgs, AreReadOrRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"site/TRUCK.INI", "--report", "WDAILY", "--pdf", "out.pdf", "--csv", "out.csv", "--from", "01/03/2024",
          "--to", "31/03/2024", "--user", "clerk", "--set", "cComBeg=C01", "--set", "cTruEnd="},
         ""},
        {{"--pdf", "out.pdf"}, "--report CODE is required"},
        {{"--report", "X"}, "--pdf OUT.pdf is required"},
        {{"--report", "X", "--pdf"}, "--pdf needs a file name"},
        {{"--report", "  ", "--pdf", "o.pdf"}, "--report needs a report code"},
        {{"--report", "X", "--pdf", "o.pdf", "--set", "cComBeg"}, "--set needs NAME=VALUE, not cComBeg"},
        {{"--report", "X", "--pdf", "o.pdf", "--set", "=C01"}, "--set needs NAME=VALUE, not =C01"},
        {{"--report", "X", "--pdf", "o.pdf", "--colour"}, "unexpected argument --colour"},
        {{"a.ini", "b.ini", "--report", "X", "--pdf", "o.pdf"}, "unexpected argument b.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::parseReportCommand(c.args, *std::make_unique<ReportCommand>()), c.error)
            << ::testing::PrintToString(c.args);
    ReportCommand c;
    ASSERT_EQ(reports::parseReportCommand(cases[0].args, c), "");
    EXPECT_EQ(c.ini, "site/TRUCK.INI");
    EXPECT_EQ(c.report, "WDAILY");
    EXPECT_EQ(c.csv, "out.csv");
    EXPECT_EQ(c.from, "01/03/2024");
    EXPECT_EQ(c.user, "clerk");
    EXPECT_EQ(c.values, (std::vector<std::pair<std::string, std::string>>{{"cComBeg", "C01"}, {"cTruEnd", ""}}));
}

class ReportCommandTest : public ReportFixture {
protected:
    ReportCommandTest() {
        add("Userlist", {{"CODE", Value::text("CLERK")},
                         {"NAME", Value::text("SHIFT CLERK")},
                         {"TRUSTEE", Value::text(std::string(1, core::kGranted))}});  // weighing only
        format("WEIGHED", {"INDEX COMPANY+TICKET2", "GROUP COMPANY", "CT 01 TICKET", "CD101 TICKET2", "CT 02 NET",
                           "CD302 NET", "CP 02 999,999"});
        addTransaction({{"COMPANY", Value::text("C01")}, {"DAYOUT", Value::date(day(2024, 3, 4))}});
        addTransaction({{"COMPANY", Value::text("C02")}, {"DAYOUT", Value::date(day(2024, 3, 5))}});
        addTransaction({{"COMPANY", Value::text("C03")}, {"DAYOUT", Value::date(day(2024, 3, 5))}});
        cx.setText("CUSER", "");
    }
    ReportCommand command(std::vector<std::pair<std::string, std::string>> values = {}) {
        ReportCommand c;
        c.report = "weighed";
        c.pdf = "unused.pdf";
        c.values = std::move(values);
        return c;
    }
    int run(const ReportCommand& c) { return reports::runReportCommand(cx, printing, c); }
};

TEST_F(ReportCommandTest, PrintsTodaysReportAsTheFirstUserWithItsCsv) {
    ReportCommand c = command();
    c.csv = site.dir.file("out.csv");
    EXPECT_EQ(run(c), 0) << site.ui.lastText();
    ASSERT_EQ(printing.printed(), 1);
    std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 0) << "weighed out the day before";
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 1);
    EXPECT_EQ(cx.text("CUSER").substr(0, 5), "ADMIN");
    EXPECT_EQ(cx.areas().areaOf("WData"), 0) << "every table closed";
    EXPECT_TRUE(cx.rt().get("cComBeg").isNil()) << "the selection values released";
    const std::string csv = testsupport::TempDir::read(c.csv);
    EXPECT_NE(csv.find("detail,0000000002,18500.00\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("total,GRAND TOTAL,37000.00\r\n"), std::string::npos) << csv;
    EXPECT_FALSE(std::filesystem::exists(c.csv + ".part"));
}

TEST_F(ReportCommandTest, DatesAndValuesNarrowTheSelection) {
    ReportCommand c = command({{"cComEnd", "c02"}});
    c.from = "04/03/2024";
    EXPECT_EQ(run(c), 0) << site.ui.lastText();
    std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 0) << "beyond cComEnd";
}

TEST_F(ReportCommandTest, RefusalsGiveTheSystemsMessageAndExitCode) {
    struct Case {
        std::function<void(ReportCommand&)> change;
        int rc;
        std::string message;
    };
    const Case cases[] = {
        {[](ReportCommand& c) { c.user = "clerk"; }, 1, "YOU HAVE NO AUTHORITY !"},
        {[](ReportCommand& c) { c.user = "NOBODY"; }, 1, "INCORRECT USER AND PASSWORD !"},
        // A "COD" code is a code-table report here, and CODLIST is none.
        {[](ReportCommand& c) { c.report = "CODLIST"; }, 1, "INCORRECT REPORT CODE !"},
        {[](ReportCommand& c) { c.report = "NOSUCH"; }, 1, "REPORT FORMAT NOT FOUND !"},
        {[](ReportCommand& c) {
             c.values = {{"cEject", "maybe"}};
         },
         2, "cEject MUST BE Y OR N"},
        {[](ReportCommand& c) { c.to = "32/03/2024"; }, 2, "dDayEnd MUST BE A DATE dd/mm/yyyy"},
        {[](ReportCommand& c) { c.report = "TOOLONGCODE"; }, 2, "REPORT CODE IS LONGER THAN 8 CHARACTERS"},
    };
    for (const Case& c : cases) {
        site.ui.shown.clear();
        ReportCommand command = this->command();
        c.change(command);
        EXPECT_EQ(run(command), c.rc) << c.message;
        EXPECT_EQ(site.ui.lastText(), c.message);
        EXPECT_EQ(cx.areas().areaOf("WData"), 0);
    }
    EXPECT_TRUE(printing.jobs.empty());
}

TEST_F(ReportCommandTest, ACsvThatCannotBeWrittenFailsTheCommand) {
    ReportCommand c = command();
    c.csv = site.dir.file("no/such/folder/out.csv");
    EXPECT_EQ(run(c), 1);
    EXPECT_EQ(site.ui.lastText(), "CSV FILE CANNOT BE WRITTEN !");
    EXPECT_EQ(printing.printed(), 0);
}

}  // namespace
}  // namespace reportstest
