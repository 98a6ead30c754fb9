// The page-layout weighing report (REPSTART2) on a site: its refusals, the order of the
// sections with their counters and sums, a page filled by records (not lines), the last
// page without F, EJECT and nPgNo, the condition and the selection, the input boxes, the
// report's own index, and the progress with CANCEL.
#include <algorithm>
#include <filesystem>

#include "LayoutLines.h"
#include "ReportFixture.h"
#include "ports/Paths.h"
#include "reports/PageLayoutWeighingReport.h"
#include "xbase/Cp874.h"

namespace reportstest {
namespace {

using reports::ReportOutcome;

class Repstart2Test : public ReportFixture {
protected:
    // The texts of every page of the last job, one list a page.
    std::vector<std::vector<std::string>> pages() {
        std::vector<std::vector<std::string>> out;
        const ports::RecordingCanvas* c = printing.last();
        if (!c) return out;
        for (const auto& page : c->pages) {
            out.emplace_back();
            for (const auto& op : page.ops)
                if (op.kind == ports::CanvasOp::Kind::Text) out.back().push_back(op.bytes);
        }
        return out;
    }
    // The largest top of a text on a page whose text begins with `prefix`.
    int lowest(size_t page, const std::string& prefix) {
        int y = -1;
        for (const auto& op : printing.last()->pages.at(page).ops)
            if (op.kind == ports::CanvasOp::Kind::Text && op.bytes.rfind(prefix, 0) == 0) y = std::max(y, op.y);
        return y;
    }
    // `n` completed transactions in one go (the tests of the progress need many).
    void manyTransactions(int n) {
        auto w = openWData();
        for (int i = 0; i < n; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%010d", ++tickets);
            w->append();
            w->put("STAT", Value::text("2"));
            w->put("TRUCK", Value::text("70-1234"));
            w->put("CARTYPE", Value::text("T01"));
            w->put("COMPANY", Value::text("C01"));
            w->put("PRODUCT", Value::text("P01"));
            w->put("SUBCON", Value::text("S01"));
            w->put("TICKET1", Value::text(number));
            w->put("TICKET2", Value::text(number));
            w->put("DAYOUT", Value::date(day(2024, 3, 5)));
            w->put("TMOUT", Value::text("09:00:00"));
        }
        w->close();
    }
};

// Each section says what it is and the counters it sees; D adds the net weight to slot 1.
const std::vector<std::string> kSections = {
    settingLine("I,INDEX", "company+ticket1"),
    settingLine("I,GROUP", "company"),
    settingLine("I,BLOCK", "company+product"),
    layoutLine('H', "LF", "SAYR1", "00100", "'H '+LTRIM(STR(nPage))+'/'+LTRIM(STR(nPgNo))"),
    layoutLine('G', "LF", "SAYR1", "00100", "'G '+TRIM(wdata->COMPANY)+' '+TRIM(Company->NAME)"),
    layoutLine('B', "LF", "SAYR1", "00100", "'B '+TRIM(wdata->PRODUCT)+' '+TRIM(Product->NAME)"),
    layoutLine('D', "SM", "", "00100", "nNet"),
    layoutLine('D', "LF", "SAYR1", "00100",
               "'D '+RIGHT(wdata->TICKET1,1)+' '+LTRIM(STR(nSub))+'/'+LTRIM(STR(nSum))+'/'+LTRIM(STR(nItem))+' '+"
               "LTRIM(TRANSFORM(nNet,'999,999'))"),
    layoutLine('E', "LF", "SAYR1", "00100", "'E '+LTRIM(STR(nSub))+' '+LTRIM(TRANSFORM(cSub[1],'999,999'))"),
    layoutLine('S', "LF", "SAYR1", "00100", "'S '+LTRIM(STR(nSum))+' '+LTRIM(TRANSFORM(cSum[1],'999,999'))"),
    layoutLine('T', "LF", "SAYR1", "00100", "'T '+LTRIM(STR(nItem))+' '+LTRIM(TRANSFORM(cTot[1],'999,999'))"),
    layoutLine('F', "LF", "SAYR1", "00100", "'F'"),
};

TEST_F(Repstart2Test, SectionsFollowTheGroupsAndBlocksWithTheirCountersAndSums) {
    addTransaction({{"W2", Value::integer(11000, 6)}});                                   // 1 C01 P01 20,000
    addTransaction({{"COMPANY", Value::text("C02")}});                                    // 2 C02 P01 18,500
    addTransaction({{"PRODUCT", Value::text("P02")}, {"W2", Value::integer(30000, 6)}});  // 3 C01 P02 1,000
    addTransaction({});                                                                   // 4 C01 P01 18,500
    addTransaction({{"COMPANY", Value::text("C02")}, {"PRODUCT", Value::text("P02")}});   // 5 C02 P02 18,500
    addTransaction({{"STAT", Value::text("1")}, {"TICKET2", Value::text("")}, {"DAYOUT", Value::date(0)}});  // 6
    format("DTEST", kSections);
    ASSERT_EQ(run(selection("DTEST")), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "TRUCK Report");
    EXPECT_EQ(printing.jobs[0].request.printer, "REPORT");
    EXPECT_TRUE(printing.jobs[0].request.preview);
    EXPECT_EQ(printing.jobs[0].state, ports::RecordingPrinting::Job::State::Ended);
    // In INDEX order (company, ticket): a block ends wherever company+product changes, a
    // group where the company does; the in-process transaction 6 is never printed.
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"H 1/1",
                                                    "G C01 FIRST COMPANY",
                                                    "B P01 SAND",
                                                    "D 1 1/1/1 20,000",
                                                    "E 1 20,000",
                                                    "B P02 GRAVEL",
                                                    "D 3 1/2/2 1,000",
                                                    "E 1 1,000",
                                                    "B P01 SAND",
                                                    "D 4 1/3/3 18,500",
                                                    "E 1 18,500",
                                                    "S 3 39,500",
                                                    "G C02 SECOND COMPANY",
                                                    "B P01 SAND",
                                                    "D 2 1/1/4 18,500",
                                                    "E 1 18,500",
                                                    "B P02 GRAVEL",
                                                    "D 5 1/2/5 18,500",
                                                    "E 1 18,500",
                                                    "S 2 37,000",
                                                    "T 5 76,500"}));
    // The report's values are released when it ends; the work table is closed.
    EXPECT_TRUE(cx.rt().get("nItem").isNil());
    EXPECT_TRUE(cx.rt().get("nNet").isNil());
    EXPECT_EQ(cx.areas().areaOf("RepPrn"), 0);
}

TEST_F(Repstart2Test, APageIsFilledByRecordsAndTheLastPageHasNoFoot) {
    for (int i = 0; i < 25; ++i) addTransaction({});
    // Two heading lines, three lines a transaction: 19 transactions reach line 59, which
    // is below the 60 lines of a page, so a 20th follows; it would reach line 62, below
    // the bottom margin (1 inch: 2339 - 200 dots), and goes to the next page instead.
    format("DLONG", {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"),
                     settingLine("I,BLOCK", "company"), layoutLine('H', "LF", "SAYR1", "00100", "'TITLE'"),
                     layoutLine('H', "LF", "SAYR1", "00100", "'PAGE '+LTRIM(STR(nPage))"),
                     layoutLine('D', "LF", "SAYR1", "00100", "'D1 '+wdata->TICKET1"),
                     layoutLine('D', "LF", "SAYR1", "00100", "'D2'"), layoutLine('D', "LF", "SAYR1", "00100", "'D3'"),
                     layoutLine('F', "LF", "SAYR1", "00100", "'FOOT '+LTRIM(STR(nLine))"),
                     layoutLine('T', "LF", "SAYR1", "00100", "'TOTAL '+LTRIM(STR(nItem))")});
    ASSERT_EQ(run(selection("DLONG")), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    auto count = [](const std::vector<std::string>& t, const std::string& prefix) {
        return std::count_if(t.begin(), t.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count(p[0], "D1 "), 19);
    EXPECT_EQ(count(p[1], "D1 "), 6);
    // The spacing is the page over 60 + 5 lines: A4 at 200 dots an inch gives 35.
    EXPECT_EQ(lowest(0, "D3"), 59 * 35);
    EXPECT_EQ(p[0].back(), "FOOT 59");  // evaluated before LF takes its line
    EXPECT_EQ(lowest(0, "FOOT"), 60 * 35);
    EXPECT_EQ(p[1].front(), "TITLE");
    EXPECT_EQ(p[1][1], "PAGE 2");
    EXPECT_EQ(count(p[1], "FOOT"), 0) << "the last page gets no F";
    EXPECT_EQ(p[1].back(), "TOTAL 25");
    // Each page is given the paper it is laid out on.
    EXPECT_EQ(printing.last()->pages[1].widthTenthsMm, 2100);
    EXPECT_EQ(printing.last()->pages[1].lengthTenthsMm, 2970);
}

TEST_F(Repstart2Test, EjectStartsEveryGroupOnAPageAndRestartsItsPageNumber) {
    cx.setText("CPAGEL", "4");
    for (int i = 0; i < 5; ++i) addTransaction({});
    addTransaction({{"COMPANY", Value::text("C02")}});
    addTransaction({{"COMPANY", Value::text("C02")}});
    const std::vector<std::string> lines = {
        settingLine("I,INDEX", "company+ticket1"),
        settingLine("I,GROUP", "company"),
        settingLine("I,BLOCK", "company"),
        layoutLine('H', "LF", "SAYR1", "00100", "'H '+LTRIM(STR(nPage))+'/'+LTRIM(STR(nPgNo))"),
        layoutLine('G', "LF", "SAYR1", "00100", "'G '+TRIM(wdata->COMPANY)"),
        layoutLine('D', "LF", "SAYR1", "00100", "'D '+RIGHT(wdata->TICKET1,1)"),
        layoutLine('S', "LF", "SAYR1", "00100", "'S'"),
        layoutLine('F', "LF", "SAYR1", "00100", "'F'"),
    };
    format("DEJECT", lines);
    reports::Selection s = selection("DEJECT");
    s.cEject = "Y";
    ASSERT_EQ(run(s), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    // Four lines a page: C01's five transactions fill two pages; C02 starts a page of its
    // own (the page its group ended on gets no F) with nPgNo 1 again.
    EXPECT_EQ(pages(), (std::vector<std::vector<std::string>>{{"H 1/1", "G C01", "D 1", "D 2", "F"},
                                                              {"H 2/2", "D 3", "D 4", "D 5", "F"},
                                                              {"H 3/3", "S"},
                                                              {"H 4/1", "G C02", "D 6", "D 7", "S"}}));
    // Without EJECT the next group follows on the same page; nPgNo went back to 1 there.
    s.cEject = "N";
    ASSERT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(pages(), (std::vector<std::vector<std::string>>{{"H 1/1", "G C01", "D 1", "D 2", "F"},
                                                              {"H 2/2", "D 3", "D 4", "D 5", "F"},
                                                              {"H 3/3", "S", "G C02", "D 6", "F"},
                                                              {"H 4/2", "D 7", "S"}}));
}

TEST_F(Repstart2Test, TheConditionAndTheSelectionDecideWhatIsPrinted) {
    addTransaction({{"W2", Value::integer(11000, 6)}});                                     // 1 fails CONDI
    addTransaction({{"COMPANY", Value::text("C02")}, {"W2", Value::integer(11000, 6)}});    // 2 company 2
    addTransaction({{"TMOUT", Value::text("23:59:59")}, {"W2", Value::integer(1000, 6)}});  // 3 the last second
    addTransaction({{"DAYOUT", Value::date(day(2024, 3, 6))},
                    {"TMOUT", Value::text("00:00:00")},
                    {"W2", Value::integer(1000, 6)}});                              // 4 the next day
    addTransaction({{"STAT", Value::text("1")}, {"W2", Value::integer(1000, 6)}});  // 5 in process
    addTransaction({{"W2", Value::integer(1000, 6)}});                              // 6 deleted below
    {
        auto w = store::Table::open(site.folder() + "WData", store::OpenMode{false, false});
        w->goTo(6);
        w->deleteRecord();
        w->close();
    }
    // The condition is upper-cased: 'second company' matches the stored name.
    format(
        "DCOND",
        {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"), settingLine("I,BLOCK", "company"),
         settingLine("I,CONDI", "wdata->w2 < 5000 .or. company->name = 'second company'"),
         layoutLine('D', "LF", "SAYR1", "00100", "wdata->TICKET1"), layoutLine('T', "LF", "SAYR1", "00100", "cFCond")});
    reports::Selection s = selection("DCOND", day(2024, 3, 5), day(2024, 3, 5));
    ASSERT_EQ(s.cTimEnd, "24:00:00");
    ASSERT_EQ(run(s), ReportOutcome::Printed);
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"0000000002", "0000000003",
                                                    "WDATA->W2 < 5000 .OR. COMPANY->NAME = 'SECOND COMPANY'"}));
    // Nothing selected: "OUT OF DATA !" after the empty job.
    s.cTimEnd = "09:00:00";
    s.cComBeg = xbase::padTo("C03", 10);
    site.ui.shown.clear();
    EXPECT_EQ(run(s), ReportOutcome::OutOfData);
    EXPECT_EQ(messages(), std::vector<std::string>{"OUT OF DATA !"});
    EXPECT_EQ(site.ui.shown[0].title, "  REPORT SECTION");
    EXPECT_EQ(printing.jobs.back().state, ports::RecordingPrinting::Job::State::Ended);
    EXPECT_TRUE(allTexts().empty());
    // The command line ends no job for it.
    reports::ReportOptions o;
    o.dropEmptyJob = true;
    EXPECT_EQ(run(s, o), ReportOutcome::OutOfData);
    EXPECT_EQ(printing.jobs.back().state, ports::RecordingPrinting::Job::State::Abandoned);
}

TEST_F(Repstart2Test, RefusalsAreToldWithTheirMessages) {
    addTransaction({});
    const std::vector<std::string> keys = {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"),
                                           settingLine("I,BLOCK", "company")};
    const struct {
        std::string code;
        std::vector<std::string> lines;  // none: no file
        ReportOutcome outcome;
        std::string message;
    } cases[] = {
        {"DNONE", {}, ReportOutcome::FormatNotFound, "REPORT FORMAT FILE:DNONE NOT FOUND !"},
        {"DNOIX", {keys[1], keys[2]}, ReportOutcome::FormatIncomplete, "CONDITION INCOMPLETED !"},
        {"DNOGR", {keys[0], keys[2]}, ReportOutcome::FormatIncomplete, "CONDITION INCOMPLETED !"},
        {"DNOBL",
         {keys[0], keys[1], settingLine("I,BLOCK", "   ")},
         ReportOutcome::FormatIncomplete,
         "CONDITION INCOMPLETED !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (!c.lines.empty()) format(c.code, c.lines);
        site.ui.shown.clear();
        EXPECT_EQ(run(selection(c.code)), c.outcome);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(site.ui.shown.at(0).title, "  REPORT SECTION");
        EXPECT_TRUE(printing.jobs.empty());
    }
    // The same user's format table held by another workstation.
    format("DBUSY", keys);
    store::TableSchema r = store::workTableSchema('R', "ADMIN");
    store::createTable(r, site.folder() + "WORK/");
    {
        auto held = store::Table::open(site.folder() + "WORK/" + r.name, store::OpenMode{false, false});
        EXPECT_EQ(run(selection("DBUSY")), ReportOutcome::FileBusy);
        EXPECT_EQ(site.ui.lastText(), "REPORT FILE BUSY !");
    }
    // The operator cancels the printer choice: nothing is printed.
    printing.cancelChoice = true;
    EXPECT_EQ(run(selection("DBUSY")), ReportOutcome::NoPrinter);
}

TEST_F(Repstart2Test, InputBoxesAreAskedInFileOrderAndFillTheNameSlots) {
    addTransaction({});
    format("DINPUT", {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"),
                      settingLine("I,BLOCK", "company"), "I,INPUT,3,'CUSTOMER','NAME OF THE CUSTOMER','ACME '+'CO'",
                      "I,INPUT,12,'NEVER','SLOT 12 IS NONE',''", "I,INPUT,1,'REMARK','A REMARK',SPACE(40)",
                      layoutLine('D', "LF", "SAYR1", "00100", "cDName[3]+'|'+cDName[1]+'|'+STR(LEN(cDName[3]),2)")});
    std::vector<std::string> asked;
    reports::ReportOptions o;
    o.inputBox = [&](int slot, const std::string& title, const std::string& prompt, const std::string& text) {
        asked.push_back(std::to_string(slot) + " " + title + " " + prompt + " [" + text + "]");
        return slot == 3 ? std::string("SIAM AGGREGATES") : std::string("WET LOAD");
    };
    ASSERT_EQ(run(selection("DINPUT"), o), ReportOutcome::Printed);
    EXPECT_EQ(asked, (std::vector<std::string>{"3 CUSTOMER NAME OF THE CUSTOMER [ACME CO]",
                                               "1 REMARK A REMARK [" + std::string(40, ' ') + "]"}));
    EXPECT_EQ(allTexts(), std::vector<std::string>{"SIAM AGGREGATES" + std::string(25, ' ') + "|WET LOAD" +
                                                   std::string(32, ' ') + "|40"});
    // Without a box (no operator) the default text is taken.
    ASSERT_EQ(run(selection("DINPUT")), ReportOutcome::Printed);
    EXPECT_EQ(allTexts().at(0).substr(0, 8), "ACME CO ");
}

TEST_F(Repstart2Test, TheReportsOwnIndexIsTheWeighingTablesOnlyOrder) {
    addTransaction({{"TRUCK", Value::text("82-0002")}});
    addTransaction({{"TRUCK", Value::text("81-0003")}});
    addTransaction({{"TRUCK", Value::text("83-0001")}});
    format("DTRUCK", {settingLine("I,INDEX", "wdata->truck"), settingLine("I,GROUP", "company"),
                      settingLine("I,BLOCK", "company"), layoutLine('D', "LF", "SAYR1", "00100", "wdata->TRUCK")});
    ASSERT_EQ(run(selection("DTRUCK")), ReportOutcome::Printed);
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"81-0003", "82-0002", "83-0001"}));
    EXPECT_TRUE(ports::pathExists(site.folder() + "WORK/DTRUCK.ntx"));
    store::Table& w = *cx.areas().tableOf("WData");
    EXPECT_EQ(w.orderCount(), 1);
    EXPECT_EQ(w.keyOf(1).text(), "WDATA->TRUCK");
}

TEST_F(Repstart2Test, ProgressCountsTheRecordsVisitedAndCancelDropsTheJob) {
    manyTransactions(3000);
    format("DMANY", {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"),
                     settingLine("I,BLOCK", "company"), layoutLine('D', "LF", "SAYR1", "00100", "wdata->TICKET1")});
    std::vector<std::uint64_t> seen;
    reports::ReportOptions o;
    o.progress = [&](const reports::ReportProgress& p) {
        EXPECT_EQ(p.total, 3000u);
        seen.push_back(p.done);
        return true;
    };
    ASSERT_EQ(run(selection("DMANY"), o), ReportOutcome::Printed);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 3000u);
    EXPECT_EQ(pages().size(), 50u);

    // CANCEL while it runs: the job is dropped, nothing is printed.
    o.progress = [](const reports::ReportProgress& p) { return p.done < 1000; };
    EXPECT_EQ(run(selection("DMANY"), o), ReportOutcome::Cancelled);
    EXPECT_EQ(printing.jobs.back().state, ports::RecordingPrinting::Job::State::Abandoned);
    EXPECT_TRUE(site.ui.shown.empty());
}

}  // namespace
}  // namespace reportstest
