// The code-table report: the dialog's REPORT field (chosen once, only COD01..COD07), the
// range set to the whole table, the range's pick lists, and REPSTART3 printing the codes
// of the range in code order without the deleted ones.
#include <filesystem>

#include "LayoutLines.h"
#include "ReportFixture.h"
#include "codes/ScriptedCodeScreens.h"
#include "reports/CodeTableReport.h"

namespace reportstest {
namespace {

using reports::ReportOutcome;

class CodeTableReportTest : public ReportFixture {
protected:
    codes::ScriptedCodeScreens picker;

    CodeTableReportTest() {
        add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANY LIST")}});
        add("Replist", {{"CODE", Value::text("COD01XY")}, {"NAME", Value::text("TYPES")}});
        add("Replist", {{"CODE", Value::text("COD09")}, {"NAME", Value::text("NO SUCH TABLE")}});
        add("Company", {{"CODE", Value::text("C04")}, {"NAME", Value::text("FOURTH, DELETED")}});
        add("Company", {{"CODE", Value::text("C05")}, {"NAME", Value::text("FIFTH COMPANY")}});
        auto t = store::Table::open(site.folder() + "Company", store::OpenMode{false, false});
        t->goTo(4);
        t->deleteRecord();
        t->close();
        format("COD02", {layoutLine('H', "LF", "SAYR1", "00100", "TRIM(cRepName)+' '+TRIM(cCodBeg)+'-'+TRIM(cCodEnd)"),
                         layoutLine('D', "LF", "SAYR1", "00100", "TRIM(wdata->CODE)+' '+TRIM(wdata->NAME)"),
                         layoutLine('D', "SM", "", "00100", "1"),  // no sums here: does nothing
                         layoutLine('T', "LF", "SAYR1", "00100", "'CODES '+LTRIM(STR(nItem))")});
    }
};

TEST_F(CodeTableReportTest, AReportIsChosenOnceAndItsTableBecomesTheRange) {
    std::filesystem::create_directories(site.folder() + "sounds");
    testsupport::TempDir::write(site.folder() + "sounds/TSound04.wav", "RIFF");
    cx.setText("CSOUND", "Y");
    reports::CodeReportSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_EQ(site.sound.played.size(), 1u) << "sound 4 as the dialog opens";
    EXPECT_NE(site.sound.played[0].find("TSound04.wav async"), std::string::npos) << site.sound.played[0];
    EXPECT_TRUE(s.reportEditable());
    // A code of another kind is refused, blanked, and the field may be filled again.
    EXPECT_FALSE(s.validReport("BYCOMP"));
    EXPECT_EQ(messages(), std::vector<std::string>{"INCORRECT REPORT CODE !"});
    EXPECT_EQ(site.ui.shown[0].title, "  CODE TABLE REPORT");
    EXPECT_EQ(s.reportCode(), "        ");
    EXPECT_TRUE(s.reportEditable());
    EXPECT_FALSE(s.validReport("COD09"));
    EXPECT_TRUE(s.reportEditable());

    // A code-table report: its name, its table, the whole table as the range.
    EXPECT_TRUE(s.validReport("cod02"));
    EXPECT_EQ(s.reportCode(), "COD02   ");
    EXPECT_EQ(xbase::trimTrailing(s.reportName()), "COMPANY LIST");
    EXPECT_EQ(s.tableNumber(), 1);
    EXPECT_EQ(s.codeBegin(), xbase::padTo("C01", 20));
    EXPECT_EQ(s.codeEnd(), xbase::padTo("C05", 20));
    EXPECT_FALSE(s.reportEditable()) << "the REPORT field takes no second choice";

    // The range fields pick from the report's table: "C0" is no code, the list opens on
    // its first code beginning with it, and the operator takes the second row.
    picker.lists.push_back([](codes::BrowserSession& b) {
        b.list().down();
        b.OK();
    });
    EXPECT_TRUE(s.validCode(false, "C0"));
    EXPECT_EQ(picker.listsShown, 1);
    EXPECT_EQ(s.codeBegin(), xbase::padTo("C02", 20));
    EXPECT_TRUE(s.validCode(true, "C04"));  // typed exactly: no list
    EXPECT_EQ(picker.listsShown, 1);

    // The list closed without a choice refuses the field and gives back what was typed.
    EXPECT_FALSE(s.validCode(true, "ZZ"));
    EXPECT_EQ(s.codeEnd(), xbase::padTo("ZZ", 20));
}

TEST_F(CodeTableReportTest, TheRangeIsPrintedInCodeOrderWithoutDeletedCodes) {
    reports::CodeReportSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.validReport("COD02"));
    ASSERT_TRUE(s.validCode(false, "C02"));
    ASSERT_TRUE(s.validCode(true, "C04"));
    ASSERT_EQ(s.START(printing), ReportOutcome::Printed) << ::testing::PrintToString(messages());
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "TRUCK Report");
    EXPECT_EQ(printing.jobs[0].request.printer, "REPORT");
    EXPECT_EQ(allTexts(),
              (std::vector<std::string>{"COMPANY LIST C02-C04", "C02 SECOND COMPANY", "C03 THIRD COMPANY", "CODES 2"}));
    // Portrait A4 whatever the settings say.
    EXPECT_EQ(printing.last()->pages[0].widthTenthsMm, 2100);
    // The table was open as wdata; the format's work table is closed again.
    EXPECT_NE(cx.areas().areaOf("wdata"), 0);
    EXPECT_EQ(cx.areas().areaOf("RepPrn"), 0);
}

TEST_F(CodeTableReportTest, AnEmptyRangePrintsAnEmptyJobAndAMissingFormatIsTold) {
    reports::CodeReportSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.validReport("COD02"));
    cx.setText("cCodBeg", xbase::padTo("D", 20));
    cx.setText("cCodEnd", xbase::padTo("E", 20));
    EXPECT_EQ(s.START(printing), ReportOutcome::Printed);
    EXPECT_EQ(allTexts(), std::vector<std::string>{"COMPANY LIST D-E"}) << "the page top, no code and no T";
    EXPECT_TRUE(messages().empty());

    std::filesystem::remove(site.folder() + "COD02.txt");
    ASSERT_TRUE(s.open());
    ASSERT_EQ(s.reportCode(), "COD02   ");
    EXPECT_EQ(s.START(printing), ReportOutcome::FormatNotFound);
    EXPECT_EQ(messages(), std::vector<std::string>{"REPORT FORMAT FILE:COD02 NOT FOUND !"});
    EXPECT_EQ(site.ui.shown[0].title, "  REPORT SECTION");
}

TEST(CodeReportTable, TheFirstFiveCharactersNameTheTable) {
    const struct {
        const char* code;
        const char* file;
        int number;
    } cases[] = {{"COD01", "Cartype", 3}, {"COD02", "Company", 1}, {"COD03XYZ", "Product", 2}, {"cod04", "Subcon", 5},
                 {"COD05", "TruckDT", 4}, {"COD06", "Replist", 6}, {"COD07", "Userlist", 7}};
    for (const auto& c : cases) {
        const reports::CodeReportTable* t = reports::codeReportTable(c.code);
        ASSERT_NE(t, nullptr) << c.code;
        EXPECT_STREQ(t->file, c.file);
        EXPECT_EQ(t->number, c.number);
    }
    for (const char* code : {"COD00", "COD08", "COD1", "CO", "", "DAILY", "XCOD01"})
        EXPECT_EQ(reports::codeReportTable(code), nullptr) << code;
}

}  // namespace
}  // namespace reportstest
