// The columnar report end to end on a site: the format read, the data table filled and
// sorted, groups with headings and footers, totals, the summary form, EJECT, and the
// refusals with their messages.
#include <algorithm>
#include <fstream>

#include "ReportFixture.h"
#include "reports/Messages.h"
#include "reports/WorkTables.h"
#include "store/TableHelpers.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Text.h"

namespace reportstest {
namespace {

using reports::ReportOutcome;

// Tickets of two companies, grouped by company; the net weight totalled.
const std::vector<std::string> kByCompany = {
    "INDEX COMPANY+TICKET2", "GROUP COMPANY", "GHEAD 'COMPANY '+TRIM(COMPANY)+' '+TRIM(COMNAME)",
    "CT 01 TICKET No.",      "CD101 TICKET2", "CT 02 TRUCK",
    "CD102 TRUCK",           "CT 03 NET",     "CD303 NET",
    "CP 03 999,999",         "CT 04 PRICE",   "CD204 PRICE",
    "CP 04 9,999.99",
};

class RepstartTest : public ReportFixture {
protected:
    // Tickets are numbered in the order they are added: C02 gets 1 and 3 and C01 gets 2. The tests
    // can then see that INDEX, not entry order, decides what prints first.
    void threeTransactions() {
        addTransaction({{"COMPANY", Value::text("C02")}, {"W2", Value::integer(11000, 6)}});   // net 20,000
        addTransaction({{"COMPANY", Value::text("C01")}});                                     // 18,500
        addTransaction({{"COMPANY", Value::text("C02")}, {"TRUCK", Value::text("81-5678")}});  // 18,500
    }
    // True when s is any one of the texts, wherever it stands.
    bool has(const std::vector<std::string>& t, const std::string& s) {
        return std::find(t.begin(), t.end(), s) != t.end();
    }
};

// INDEX COMPANY+TICKET2 puts C01's ticket 2 before C02's tickets 1 and 3. The subtotals are 18,500
// and 20,000 + 18,500 = 38,500, and the grand total is 57,000.
TEST_F(RepstartTest, DetailReportPrintsGroupsInIndexOrderWithTotals) {
    threeTransactions();
    format("BYCOMP", kByCompany);
    ASSERT_EQ(run(selection("BYCOMP")), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    // The data table's rows in their sorted order, with the asked fields joined by '|'.
    EXPECT_EQ(
        data({"TICKET2", "COMPANY", "COMNAME", "NET"}),
        (std::vector<std::string>{"0000000002|C01|FIRST COMPANY|  18500.00", "0000000001|C02|SECOND COMPANY|  20000.00",
                                  "0000000003|C02|SECOND COMPANY|  18500.00"}));
    // Exactly one job, shown as a preview, which ended rather than being abandoned.
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "TRUCK Report");
    EXPECT_TRUE(printing.jobs[0].request.preview);
    EXPECT_EQ(printing.jobs[0].state, ports::RecordingPrinting::Job::State::Ended);
    // Each group heading comes from GHEAD: 'COMPANY '+TRIM(COMPANY)+' '+TRIM(COMNAME) gives
    // "COMPANY C01 FIRST COMPANY". Each footer is "Subtotal", two blanks and the record count,
    // with its total under the picture 999,999.
    std::vector<std::string> t = texts();
    // Titles, page header, headings, then the groups in INDEX order.
    std::vector<std::string> expected = {"TEST WEIGHBRIDGE CO., LTD.",
                                         "WEIGHING BY COMPANY",
                                         "01/01/2024,00:00:00 - 31/12/2024,24:00:00",
                                         "COMPANY C01 - C03  PRODUCT P01 - P02",
                                         "DATE 05/03/2024",
                                         "TIME 10:11:12",
                                         "TICKET No.",
                                         "TRUCK",
                                         "NET",
                                         "PRICE",
                                         "COMPANY C01 FIRST COMPANY",
                                         "0000000002",
                                         "70-1234",
                                         "18,500",
                                         "250.00",
                                         "Subtotal  1 RECORDS",
                                         "18,500",
                                         "COMPANY C02 SECOND COMPANY",
                                         "0000000001",
                                         "70-1234",
                                         "20,000",
                                         "250.00",
                                         "0000000003",
                                         "81-5678",
                                         "18,500",
                                         "250.00",
                                         "Subtotal  2 RECORDS",
                                         "38,500",
                                         "GRAND TOTAL  3 RECORDS",
                                         "57,000",
                                         "PAGE 1"};
    EXPECT_EQ(t, expected);
}

// The code begins with S and no format line asks for a summary, yet the summary form is printed.
// CD302 1 totals a constant 1, so TRIPS counts records: 1 for C01, 2 for C02 and 3 in all.
TEST_F(RepstartTest, SummaryPrintsOneLinePerGroup) {
    threeTransactions();
    format("SCOMP",
           {"INDEX COMPANY", "GROUP COMPANY", "GFOOT TRIM(COMPANY)+' '+TRIM(COMNAME)", "CT 01 COMPANY", "CD101 COMPANY",
            "CSZ01 20", "CT 02 TRIPS", "CD302 1", "CP 02 999", "CT 03 NET", "CD303 NET", "CP 03 999,999"});
    add("Replist", {{"CODE", Value::text("SCOMP")}, {"NAME", Value::text("BY COMPANY")}});
    ASSERT_EQ(run(selection("SCOMP")), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    std::vector<std::string> t = texts();
    // Everything after NET, the last column heading, is the body of the report.
    auto first = std::find(t.begin(), t.end(), "NET");
    ASSERT_NE(first, t.end());
    EXPECT_EQ(std::vector<std::string>(first + 1, t.end()),
              (std::vector<std::string>{"  C01 FIRST COMPANY", "1", "18,500", "  C02 SECOND COMPANY", "2", "38,500",
                                        "GRAND TOTAL  3 RECORDS", "3", "57,000", "PAGE 1"}))
        << "no rows, no group headings: the label (after two blanks) and the totals on one line per group";
    // A summary never starts a new page for a group.
    reports::Selection s = selection("SCOMP");
    // EJECT asked for, yet the summary stays on one page.
    s.cEject = "Y";
    ASSERT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(printing.last()->pages.size(), 1u);
}

// Column 1 is totalled, so the footer label cannot share its line. The picture keeps one decimal:
// 0.25 shows as 0.3, C02's 0.25 + 1000 as 1,000.3, and the grand total 1234.5 + 1000.25 as
// 2,234.8.
TEST_F(RepstartTest, TotalledColumnOneCarriesItsPictureInFootersAndGrandTotal) {
    addTransaction({{"COMPANY", Value::text("C01")}, {"PRICE", Value::number(1234.5, 7, 4)}});
    addTransaction({{"COMPANY", Value::text("C02")}, {"PRICE", Value::number(0.25, 7, 4)}});
    addTransaction({{"COMPANY", Value::text("C02")}, {"PRICE", Value::number(1000, 7, 4)}});
    format("BYCOMP", {"INDEX COMPANY+TICKET2", "GROUP COMPANY", "GFOOT Company", "CT 01 PRICE", "CD301 PRICE",
                      "CP 01 @Z 99,999.9", "CSZ01 12", "CT 02 TICKET", "CD102 TICKET2"});
    ASSERT_EQ(run(selection("BYCOMP")), ReportOutcome::Printed);
    std::vector<std::string> t = texts();
    // The footer text cannot stand before the first total: it gets a line of its own.
    for (const char* s : {"1,234.5", "Company  1 RECORDS", "0.3", "1,000.0", "Company  2 RECORDS", "1,000.3",
                          "GRAND TOTAL  3 RECORDS", "2,234.8"})
        EXPECT_TRUE(has(t, s)) << s << " in " << ::testing::PrintToString(t);
    // The group footer's total comes after its label line, in the totalled column.
    auto footer = std::find(t.begin(), t.end(), "Company  2 RECORDS");
    ASSERT_NE(footer, t.end());
    EXPECT_EQ(*(footer + 1), "1,000.3");
}

TEST_F(RepstartTest, EjectStartsEveryGroupAfterTheFirstOnANewPage) {
    // Three transactions plus one C03 ticket make three groups, so EJECT gives three pages.
    threeTransactions();
    addTransaction({{"COMPANY", Value::text("C03")}});
    // The title lines are evaluated once, as the format is read, over the selection.
    std::vector<std::string> lines = kByCompany;
    // HEAD1 counts its own evaluations in nHeads. The 1 expected on every page and in nHeads
    // afterwards shows one evaluation serves all three pages.
    lines.push_back("HEAD1 'FROM '+TRIM(cComBeg)+' RUN '+LTRIM(STR(nHeads := nHeads + 1))");
    format("BYCOMP", lines);
    // nHeads must exist before the run evaluates HEAD1; starting it at 0 means a single evaluation
    // leaves 1.
    cx.rt().set("nHeads", Value::integer(0));
    reports::Selection s = selection("BYCOMP");
    s.cEject = "Y";
    ASSERT_EQ(run(s), ReportOutcome::Printed);
    ASSERT_EQ(printing.last()->pages.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        std::vector<std::string> t = texts(p);
        EXPECT_EQ(t.front(), "TEST WEIGHBRIDGE CO., LTD.") << "page " << p + 1 << " starts with the titles";
        // The third text is HEAD1, after the owner and the report name. cComBeg is C01 in this
        // selection.
        EXPECT_EQ(t[2], "FROM C01 RUN 1");
        EXPECT_EQ(t.back(), "PAGE " + std::to_string(p + 1));
    }
    EXPECT_EQ(cx.rt().get("nHeads").num(), 1);
    EXPECT_TRUE(has(texts(0), "COMPANY C01 FIRST COMPANY"));
    EXPECT_TRUE(has(texts(1), "COMPANY C02 SECOND COMPANY"));
    EXPECT_TRUE(has(texts(2), "COMPANY C03 THIRD COMPANY"));
    // Page 2 ends with the running total 18,500 + 38,500 = 57,000 and no label. Page 3 adds C03's
    // 18,500 for 75,500 under GRAND TOTAL.
    EXPECT_FALSE(has(texts(1), "GRAND TOTAL  4 RECORDS")) << "running totals carry no label";
    EXPECT_TRUE(has(texts(1), "57,000")) << "page 2 ends with the running total of pages 1 and 2";
    EXPECT_TRUE(has(texts(2), "GRAND TOTAL  4 RECORDS"));
    EXPECT_TRUE(has(texts(2), "75,500"));

    // Without EJECT the same report is one page.
    s.cEject = "N";
    ASSERT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(printing.last()->pages.size(), 1u);
}

// Each refusal shows exactly one message under the title "  REPORT SECTION" and starts no print
// job. BLANKIX shows that an INDEX line of blanks counts as none. NOCT names CT02 although column
// 2 has no line at all, because column 3 follows it.
TEST_F(RepstartTest, RefusalsTellTheOperatorAndPrintNothing) {
    addTransaction({});
    struct Case {
        std::string code;
        std::vector<std::string> lines;  // empty: no format file
        ReportOutcome outcome;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"CODLIST",
         {"INDEX COMPANY", "GROUP COMPANY", "CT 01 A", "CD101 COMPANY"},
         ReportOutcome::IncorrectCode,
         "INCORRECT REPORT CODE"},
        {"NOFILE", {}, ReportOutcome::FormatNotFound, "REPORT FORMAT NOT FOUND !"},
        {"NOINDEX",
         {"GROUP COMPANY", "CT 01 A", "CD101 COMPANY"},
         ReportOutcome::FormatIncomplete,
         "NO INDEX LINE IN REPORT FORMAT !"},
        {"NOGROUP",
         {"INDEX COMPANY", "CT 01 A", "CD101 COMPANY"},
         ReportOutcome::FormatIncomplete,
         "NO GROUP LINE IN REPORT FORMAT !"},
        {"BLANKIX",
         {"INDEX   ", "GROUP COMPANY", "CT 01 A", "CD101 COMPANY"},
         ReportOutcome::FormatIncomplete,
         "NO INDEX LINE IN REPORT FORMAT !"},
        {"NOCOLS",
         {"INDEX COMPANY", "GROUP COMPANY", "CT 01 A"},
         ReportOutcome::FormatIncomplete,
         "NO CD LINE IN REPORT FORMAT !"},
        {"NOCT",
         {"INDEX COMPANY", "GROUP COMPANY", "CT 01 A", "CD101 COMPANY", "CD303 NET"},
         ReportOutcome::FormatIncomplete,
         "NO CT02 LINE IN REPORT FORMAT !"},
        {"SNOFOOT",
         {"INDEX COMPANY", "GROUP COMPANY", "CT 01 A", "CD101 COMPANY"},
         ReportOutcome::FormatIncomplete,
         "NO GFOOT LINE IN REPORT FORMAT !"},
        // A "D" code is a page-layout format, which needs INDEX, GROUP and BLOCK.
        {"DAILY", {"I,INDEX DTOS(DAYOUT)"}, ReportOutcome::FormatIncomplete, "CONDITION INCOMPLETED !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // With no lines, no format file is written, which NOFILE relies on.
        if (!c.lines.empty()) format(c.code, c.lines);
        // Cleared each time so the single message checked belongs to this case.
        site.ui.shown.clear();
        EXPECT_EQ(run(selection(c.code)), c.outcome);
        ASSERT_EQ(site.ui.shown.size(), 1u);
        EXPECT_EQ(site.ui.shown[0].text, c.message);
        EXPECT_EQ(site.ui.shown[0].title, "  REPORT SECTION");
        EXPECT_TRUE(printing.jobs.empty());
    }
    // A blank code does nothing at all.
    site.ui.shown.clear();
    // A blank code is not a refusal: it returns Blank and shows no message.
    EXPECT_EQ(run(selection("")), ReportOutcome::Blank);
    EXPECT_TRUE(site.ui.shown.empty());
}

// A mistake in a format, found as it is compiled or as it runs, of either kind of report:
// the error names the format file, its line and the expression.
TEST_F(RepstartTest, AMistakeInAFormatNamesTheFileTheLineAndTheExpression) {
    // Whether the mistake is found as a line is compiled or as the report runs, the place reads
    // "<code>.txt line N: expression". N counts the format lines from 1, and the expression is the
    // text after the keyword.
    addTransaction({});
    struct Case {
        std::string code;
        std::vector<std::string> lines;
        std::string place;
    };
    // In DBADGRP the lower-case GROUP setting is read upper-cased, so its place shows "COMPANY &".
    const Case cases[] = {
        {"BADCD", {"INDEX COMPANY", "GROUP COMPANY", "CT 01 A", "CD101 TICKET2 +"}, "BADCD.txt line 4: TICKET2 +"},
        {"BADRUN",
         {"INDEX COMPANY", "GROUP COMPANY", "GHEAD COMPANY", "CT 01 A", "CD101 COMPANY", "CT 02 B", "CD102 COMPANY+1"},
         "BADRUN.txt line 7: COMPANY+1"},
        {"BADHEAD",
         {"INDEX COMPANY", "GROUP COMPANY", "HEAD1 'FROM '+dDayBeg", "CT 01 A", "CD101 COMPANY"},
         "BADHEAD.txt line 3: 'FROM '+dDayBeg"},
        // A page-layout format's settings are read in upper case.
        {"DBADGRP",
         {"I,INDEX TICKET2", "I,group company &", "I,BLOCK COMPANY", "D NF SAYR1 00100 wdata->TICKET2"},
         "DBADGRP.txt line 2: COMPANY &"},
        {"DBADSAY",
         {"I,INDEX TICKET2", "I,GROUP COMPANY", "I,BLOCK COMPANY", "H NF SAYR1 00100 'TICKET'",
          "D NF SAYR1 00100 wdata->W1 + 'KG'"},
         "DBADSAY.txt line 5: wdata->W1 + 'KG'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        format(c.code, c.lines);
        try {
            run(selection(c.code));
            ADD_FAILURE() << "no error";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.place, c.place) << xbase::placedMessage(e);
            const std::string shown = xbase::placedMessage(e);
            // The shown message ends with " in " and the place.
            EXPECT_EQ(shown.substr(shown.size() - c.place.size() - 4), " in " + c.place);
        }
        // Closes the work areas left open by the failed run before the next case.
        cx.areas().closeAll();
    }
    // Once the run is over, texts are placed as before it.
    try {
        // The place is set only while a report runs, so a later error carries an empty one.
        xbase::evaluate(cx.rt(), "COMPANY &");
        ADD_FAILURE() << "no error";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.place, "");
    }
}

// A work table already opened elsewhere stops the run. The R table gives FileBusy, and the D table
// gives FormBusy with an open error shown first.
TEST_F(RepstartTest, WorkTablesHeldByAnotherStationAreBusy) {
    addTransaction({});
    format("BYCOMP", kByCompany);
    reports::Selection s = selection("BYCOMP");
    // The same user's report format table, held by another workstation.
    store::TableSchema r = store::workTableSchema('R', "ADMIN");
    store::createTable(r, site.folder() + "WORK/");
    {
        // held keeps the table open until the block ends, where it is released.
        auto held = store::Table::open(site.folder() + "WORK/" + r.name, store::OpenMode{false, false});
        EXPECT_EQ(run(s), ReportOutcome::FileBusy);
        EXPECT_EQ(site.ui.lastText(), "REPORT FILE BUSY !");
    }
    // The report data table likewise.
    store::TableSchema d = store::workTableSchema('D', "ADMIN");
    store::createTable(d, site.folder() + "WORK/");
    {
        auto held = store::Table::open(site.folder() + "WORK/" + d.name, store::OpenMode{true, false});
        site.ui.shown.clear();
        EXPECT_EQ(run(s), ReportOutcome::FormBusy);
        EXPECT_EQ(messages(), (std::vector<std::string>{"FILE:REPORT OPEN ERROR !", "REPORT FORM BUSY !"}));
    }
    EXPECT_TRUE(printing.jobs.empty());
    // Once they are free the report runs, and again with the tables left from the last run.
    EXPECT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(data({"TICKET2"}), (std::vector<std::string>{"0000000001"}));
}

// The progress callback lets the run go on while selecting and stops it at the first printing
// report. The print job has already begun, so it is abandoned.
TEST_F(RepstartTest, CancellingStopsTheRunAndPrintsNothing) {
    for (int i = 0; i < 300; ++i) addTransaction({});
    format("BYCOMP", kByCompany);
    reports::Selection s = selection("BYCOMP");
    std::vector<reports::ReportProgress> seen;
    reports::ReportOptions o;
    o.progress = [&](const reports::ReportProgress& p) {
        seen.push_back(p);
        return p.phase == reports::ReportProgress::Phase::Selecting;
    };
    EXPECT_EQ(run(s, o), ReportOutcome::Cancelled);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().phase, reports::ReportProgress::Phase::Selecting);
    EXPECT_EQ(seen.front().done, 300u) << "every record read";
    EXPECT_EQ(seen.front().percent(), 100);
    EXPECT_EQ(seen.back().phase, reports::ReportProgress::Phase::Printing);
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].state, ports::RecordingPrinting::Job::State::Abandoned);
}

}  // namespace
}  // namespace reportstest
