// The report command for the page-layout kinds: a "D" code with an INPUT line answered by
// --set cDNamen, nothing to print as exit code 3 with no job ended, INPROC and the
// code-table reports with their range, and the values each refuses.
#include "LayoutLines.h"
#include "ReportFixture.h"
#include "reports/ReportCommand.h"
#include "xbase/Dates.h"

namespace reportstest {
namespace {

using reports::ReportCommand;
using State = ports::RecordingPrinting::Job::State;

class LayoutCommandTest : public ReportFixture {
protected:
    LayoutCommandTest() {
        addTransaction({});
        add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANIES")}});
        format("DLIST",
               {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"), settingLine("I,BLOCK", "company"),
                "I,INPUT,2,'WHO','CHECKED BY','NOBODY'", "I,INPUT,4,'NOTE','A NOTE','NONE'",
                layoutLine('D', "LF", "SAYR1", "00100", "wdata->TICKET1+' '+TRIM(cDName[2])+' '+cDName[4]")});
        format("inproc", {layoutLine('D', "LF", "SAYR1", "00100", "wdata->TRUCK")});
        format("COD02", {layoutLine('D', "LF", "SAYR1", "00100", "wdata->CODE")});
    }
    int run(const std::string& code, std::vector<std::pair<std::string, std::string>> values = {},
            const std::string& from = "01/01/2024") {
        ReportCommand c;
        c.report = code;
        c.from = xbase::dateArgument(from);
        c.values = std::move(values);
        site.ui.shown.clear();
        return reports::runReportCommand(cx, printing, c);
    }
};

TEST_F(LayoutCommandTest, APageLayoutCodeTakesItsInputsFromTheValues) {
    EXPECT_EQ(run("dlist", {{"cDName2", "SOMCHAI"}, {"cComBeg", "C01"}}), 0) << site.ui.lastText();
    ASSERT_EQ(printing.jobs.back().state, State::Ended);
    // Slot 2 answered, slot 4 left at its default.
    EXPECT_EQ(allTexts(), std::vector<std::string>{"0000000001 SOMCHAI NONE"});
    EXPECT_EQ(cx.areas().areaOf("WData"), 0) << "every table closed";

    // Nothing selected: exit code 3, the message, and no job ended (no file).
    const size_t jobs = printing.jobs.size();
    EXPECT_EQ(run("DLIST", {}, "01/12/2024"), 3);
    EXPECT_EQ(messages(), std::vector<std::string>{"OUT OF DATA !"});
    ASSERT_EQ(printing.jobs.size(), jobs + 1);
    EXPECT_EQ(printing.jobs.back().state, State::Abandoned);
}

TEST_F(LayoutCommandTest, InProcAndCodeTableReportsRunByTheirCodes) {
    // No truck on the site: exit code 3, no job ended.
    EXPECT_EQ(run("INPROC"), 3);
    EXPECT_EQ(messages(), std::vector<std::string>{"Out of data !"});
    EXPECT_EQ(printing.jobs.back().state, State::Abandoned);
    addTransaction({{"STAT", Value::text("1")}, {"TRUCK", Value::text("88-8888")}});
    EXPECT_EQ(run("inproc"), 0) << site.ui.lastText();
    EXPECT_EQ(allTexts(), std::vector<std::string>{"88-8888"});

    // A code-table report over its whole table, then a range given by value.
    EXPECT_EQ(run("COD02"), 0) << site.ui.lastText();
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"C01", "C02", "C03"}));
    EXPECT_EQ(run("COD02", {{"cCodBeg", "c02"}}), 0) << site.ui.lastText();
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"C02", "C03"}));
    // Nothing in the range: no file either.
    EXPECT_EQ(run("COD02", {{"cCodBeg", "X"}, {"cCodEnd", "Y"}}), 3);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(printing.jobs.back().state, State::Abandoned);
}

TEST_F(LayoutCommandTest, ValuesTheReportDoesNotHaveAreRefused) {
    const struct {
        std::string code;
        std::vector<std::pair<std::string, std::string>> values;
        int rc;
        std::string message;
    } cases[] = {
        {"INPROC", {{"cComBeg", "C01"}}, 2, "NO SELECTION VALUE cComBeg"},
        {"COD02", {{"cComBeg", "C01"}}, 2, "NO SELECTION VALUE cComBeg"},
        {"COD02", {{"cCodEnd", std::string(21, 'Z')}}, 2, "cCodEnd IS LONGER THAN 20 CHARACTERS"},
        {"DLIST", {{"cDName11", "X"}}, 2, "NO SELECTION VALUE cDName11"},
        {"COD09", {}, 1, "INCORRECT REPORT CODE !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t jobs = printing.jobs.size();
        EXPECT_EQ(run(c.code, c.values), c.rc);
        EXPECT_EQ(site.ui.lastText(), c.message);
        EXPECT_EQ(printing.jobs.size(), jobs);
    }
}

}  // namespace
}  // namespace reportstest
