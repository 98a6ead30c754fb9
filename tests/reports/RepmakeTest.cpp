// REPMAKE on the recording canvas: each command of the page-layout language places its
// text or rule where the line, the inches and the left offset say, in the report font and
// pen it names; the rule span, the sum arrays, the name slots and REPLINE.
#include <gtest/gtest.h>

#include <map>

#include "LayoutLines.h"
#include "TestContext.h"
#include "ports/RecordingCanvas.h"
#include "reports/Repmake.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/ResultText.h"

namespace reportstest {
namespace {

using xbase::Value;

// Each test gets a fresh context and a canvas that records every drawing call as an operation, so
// run can hand back what was drawn as plain strings to compare.
class RepmakeTest : public ::testing::Test {
protected:
    testsupport::TestContext tc;
    core::Context& cx = tc.cx;
    ports::RecordingCanvas canvas{200, 200};

    RepmakeTest() {
        // Report fonts 1..3 and the print factor 2: the page fonts are twice as large.
        const char* fonts[3][3] = {{"F1", "0", "-16"}, {"F2", "0", "-20"}, {"F3", "10", "-24"}};
        // Font i + 1 takes its name, width and height from row i. After the print factor of 2, a
        // height of -16 shows on the page as -32, and font 3's width of 10 shows as 20.
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            cx.setText("CFONT" + n, fonts[i][0]);
            cx.setText("CWIDTH" + n, fonts[i][1]);
            cx.setText("CHEIGHT" + n, fonts[i][2]);
        }
        // CPRNFAC is the factor that doubles every font width and height set above.
        cx.rt().set("CPRNFAC", Value::number(2, 1));
        // Pens 1, 2 and 3 map to widths 1, 3 and 6, so a LINE2 command draws with pen 3 and LINE3
        // with pen 6 in the expected operations.
        cx.setText("CPEN1", "1");
        cx.setText("CPEN2", "3");
        cx.setText("CPEN3", "6");
        // nNet is summed and named in the slot test. Because it is a number, the same value makes
        // the SAY text fail in the error test.
        cx.rt().set("nNet", Value::number(1250.5, 2));
    }

    // Section D of `lines` on a fresh A4 page at 200 dots an inch: 60 lines and a feed of
    // 5 give a spacing of 35 dots.
    std::vector<std::string> run(const std::vector<std::string>& lines, double leftMargin = 0,
                                 std::map<std::string, std::string>* values = nullptr,
                                 const std::vector<std::string>& read = {}) {
        // Dropping every recorded page before each call lets one fixture run many cases. Only page
        // 0 is read back.
        canvas.pages.assign(1, {});
        reports::LayoutValues v(cx.rt(), {true, true});
        // The arguments are 200 dots an inch both ways, A4 in tenths of a millimetre, style 1
        // (upright), 60 lines and a feed of 5. 2339 / 65 is cut to 35 dots a line. The left margin
        // is doubled into the offset, so 50 moves every x by 100.
        const reports::PageGeometry g = reports::pageGeometry(200, 200, 2100, 2970, 1, leftMargin, 60, 5);
        // The geometry is published to the runtime before Repmake is built from it.
        v.publishPage(g);
        reports::Repmake make(cx, canvas, v, reports::readLayout(lines), g, reports::reportStyle(cx.rt()), 1);
        make.startPage();
        make.REPMAKE('D');
        // The named expressions are evaluated only after the section has run, so they see the
        // slots it filled. Each result reads as type, tab, value, for example N, tab, 2501.00.
        if (values)
            for (const std::string& e : read) (*values)[e] = xbase::resultLine(xbase::evaluate(cx.rt(), e));
        std::vector<std::string> out;
        // Each recorded operation becomes a one-line description such as text 200,35 left 'ABC' F1
        // 0x-32.
        for (const auto& op : canvas.pages[0].ops) out.push_back(op.describe());
        return out;
    }
};

TEST_F(RepmakeTest, EveryCommandPlacesItsTextOrRule) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        double leftMargin;
        std::vector<std::string> ops;
    } cases[] = {
        {"LF: the next line, the text starting at A",
         {layoutLine('D', "LF", "SAYR1", "00100", "'ABC'")},
         0,
         {"text 200,35 left 'ABC' F1 0x-32"}},
        {"LF with L: the text ending at A, trimmed, font 2",
         {layoutLine('D', "LF", "SAYL2", "00300", "'  R  '")},
         0,
         {"text 600,35 right 'R' F2 0x-40"}},
        {"LF with C: centred on A, font 3",
         {layoutLine('D', "LF", "SAYC3", "00450", "'MID'")},
         0,
         {"text 900,35 centre 'MID' F3 20x-48"}},
        {"NF: on the current line, which LF moved on",
         {layoutLine('D', "NF", "SAYR1", "00100", "'ON 0'"), layoutLine('D', "LF", "SAYR1", "00100", "'ON 1'"),
          layoutLine('D', "NF", "SAYR2", "00500", "'ALSO 1'")},
         0,
         {"text 200,0 left 'ON 0' F1 0x-32", "text 200,35 left 'ON 1' F1 0x-32",
          "text 1000,35 left 'ALSO 1' F2 0x-40"}},
        {"LO: A inches from the top, B from the left (E2 from column 24)",
         {layoutLine('D', "LO", "SAYR1", "00150", "00200 'XY'")},
         0,
         {"text 400,300 left 'XY' F1 0x-32"}},
        {"the left offset moves every horizontal position",
         {layoutLine('D', "LF", "SAYR1", "00100", "'A'"), layoutLine('D', "LO", "SAYR1", "00100", "00100 'B'"),
          layoutLine('D', "LH", "LINE1", "00000", "00100")},
         50,
         {"text 300,35 left 'A' F1 0x-32", "text 300,200 left 'B' F1 0x-32", "line 100,105 300,105 pen 1"}},
        {"LH: the next line and a rule along its bottom, pen 2",
         {layoutLine('D', "LH", "LINE2", "00050", "00750")},
         0,
         {"line 100,70 1500,70 pen 3"}},
        {"LV: across the rule span from NH to the last LH",
         {layoutLine('D', "NH"), layoutLine('D', "LH", "LINE1", "00050", "00750"),
          layoutLine('D', "LH", "LINE1", "00050", "00750"), layoutLine('D', "LV", "LINE3", "00050")},
         0,
         {"line 100,70 1500,70 pen 1", "line 100,105 1500,105 pen 1", "line 100,35 100,105 pen 6"}},
        {"LV without NH: the span is the rules drawn",
         {layoutLine('D', "LF", "SAYR1", "00100", "'X'"), layoutLine('D', "LH", "LINE1", "00050", "00750"),
          layoutLine('D', "LH", "LINE1", "00050", "00750"), layoutLine('D', "LV", "LINE1", "00750")},
         0,
         {"text 200,35 left 'X' F1 0x-32", "line 100,105 1500,105 pen 1", "line 100,140 1500,140 pen 1",
          "line 1500,105 1500,140 pen 1"}},
        {"a rule of no length draws nothing: LV across a span NH has just closed, LH from A to A",
         {layoutLine('D', "LH", "LINE1", "00050", "00750"), layoutLine('D', "NH"),
          layoutLine('D', "LV", "LINE1", "00050"), layoutLine('D', "LH", "LINE1", "00100", "00100"),
          layoutLine('D', "LX", "LINE1", "00100", "00300 00300")},
         0,
         {"line 100,70 1500,70 pen 1"}},
        {"LX: from the bottom of line B to the bottom of line C",
         {layoutLine('D', "LX", "LINE2", "00100", "00200 00500")},
         0,
         {"line 200,105 200,210 pen 3"}},
        {"REPLINE inside a text moves the line before LF takes its own",
         {layoutLine('D', "LF", "SAYR1", "00100", "REPLINE(2)+'A'")},
         0,
         {"text 200,105 left 'A' F1 0x-32"}},
        {"an empty expression prints nothing but LF still takes its line",
         {layoutLine('D', "LF", "SAYR1", "00100", ""), layoutLine('D', "NF", "SAYR1", "00100", "'   '"),
          layoutLine('D', "LF", "SAYR1", "00100", "'SECOND'")},
         0,
         {"text 200,70 left 'SECOND' F1 0x-32"}},
        {"only the section asked for runs, in file order; its letter in any case",
         {layoutLine('H', "LF", "SAYR1", "00100", "'HEAD'"), layoutLine('d', "LF", "SAYR1", "00100", "'ONE'"),
          layoutLine('T', "LF", "SAYR1", "00100", "'TOTAL'"), layoutLine('D', "LF", "SAYR1", "00100", "'TWO'")},
         0,
         {"text 200,35 left 'ONE' F1 0x-32", "text 200,70 left 'TWO' F1 0x-32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a fresh page through run. SCOPED_TRACE names the case in any
        // failure.
        EXPECT_EQ(run(c.lines, c.leftMargin), c.ops);
    }
}

// SM adds its expression into slot A / 100 of cSub, cSum and cTot. Two SM 00100 nNet lines give
// 1250.50 × 2 = 2501.00 in slot 1, and 04000 puts 1 in slot 40. NA stores its value in cDName slot
// A / 100. Slot 41, slot 0 and the 00050 line fall outside, so their failing expressions never
// run.
TEST_F(RepmakeTest, SumAndNameSlotsOutsideTheirRangesDoNothing) {
    std::map<std::string, std::string> v;
    const std::vector<std::string> lines = {
        layoutLine('D', "SM", "", "00100", "nNet"),
        layoutLine('D', "SM", "", "00100", "nNet"),
        layoutLine('D', "SM", "", "04000", "1"),
        // Outside 1..40 the line does nothing: its expression is not even evaluated.
        layoutLine('D', "SM", "", "04100", "'TEXT' + 1"),
        layoutLine('D', "SM", "", "00000", "'TEXT' + 1"),
        layoutLine('D', "SM", "", "00050", "'TEXT' + 1"),
        layoutLine('D', "NA", "", "00300", "'SOMCHAI'"),
        layoutLine('D', "NA", "", "01000", "nNet"),
        layoutLine('D', "NA", "", "01100", "1 / NOSUCHNAME"),
        layoutLine('D', "NA", "", "00000", "1 / NOSUCHNAME"),
    };
    // The section draws nothing; only the arrays change.
    EXPECT_TRUE(run(lines, 0, &v,
                    {"cSub[1]", "cSum[1]", "cTot[1]", "cTot[40]", "cTot[2]", "cDName[3]", "cDName[10]", "cDName[1]",
                     "LEN(cSum)", "LEN(cDName)"})
                    .empty());
    EXPECT_EQ(v["cSub[1]"], "N\t2501.00");
    EXPECT_EQ(v["cSum[1]"], "N\t2501.00");
    EXPECT_EQ(v["cTot[1]"], "N\t2501.00");
    EXPECT_EQ(v["cTot[40]"], "N\t1");
    // Slot 2 was never written and still reads 0. cDName[1] was only targeted by an out-of-range
    // line, so it reads as an empty string.
    EXPECT_EQ(v["cTot[2]"], "N\t0");
    EXPECT_EQ(v["cDName[3]"], "C\t\"SOMCHAI\"");
    EXPECT_EQ(v["cDName[10]"], "N\t1250.50");
    EXPECT_EQ(v["cDName[1]"], "C\t\"\"");
    // The array sizes, 40 and 10, stay the same whatever the lines wrote.
    EXPECT_EQ(v["LEN(cSum)"], "N\t40");
    EXPECT_EQ(v["LEN(cDName)"], "N\t10");
}

// The SAY text passes through ALLTRIM, so the number nNet raises BASE/2022, which cannot be
// substituted, before anything reaches the canvas. The second run shows that a broken expression
// in section T fails even though only D is run.
TEST_F(RepmakeTest, ATextThatIsNoTextIsAnErrorAndNothingIsDrawn) {
    try {
        run({layoutLine('D', "LF", "SAYR1", "00100", "nNet")});
        ADD_FAILURE() << "a number was printed";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(xbase::ERRORMESSAGE(e), "Error BASE/2022  Argument error: ALLTRIM");
        EXPECT_FALSE(e.canSubstitute);
    }
    EXPECT_TRUE(canvas.pages[0].ops.empty());
    // A mistake anywhere in the format is found when the interpreter is made.
    EXPECT_THROW(run({layoutLine('T', "LF", "SAYR1", "00100", "'A' +")}), xbase::Error);
}

TEST(PageGeometry, SpacingIsThePageOverLinesAndFeed) {
    // A4 upright at 200 dots an inch: 2,339 dots high; 60 + 5 lines give 35.
    reports::PageGeometry g = reports::pageGeometry(200, 200, 2100, 2970, 1, 25, 60, 5);
    EXPECT_EQ(g.vert, 2339);
    // 210 mm at 200 dots an inch is 1653.5, which becomes 1654. A left margin of 25 becomes an
    // offset of 50.
    EXPECT_EQ(g.horz, 1654);
    EXPECT_EQ(g.lSpace, 35);
    EXPECT_EQ(g.offset, 50);
    EXPECT_EQ(g.layout, 1);
    EXPECT_EQ(g.paperWidth, 2100);
    // Landscape (STYLE 0 or less): the paper turned.
    g = reports::pageGeometry(200, 200, 2100, 2970, 0, 0, 40, 0);
    EXPECT_EQ(g.vert, 1654);
    EXPECT_EQ(g.horz, 2339);
    // 1654 / (40 + 0) = 41.35, cut to 41.
    EXPECT_EQ(g.lSpace, 41);
    // Turning the paper to landscape also swaps paperWidth and paperLength.
    EXPECT_EQ(g.layout, 2);
    EXPECT_EQ(g.paperWidth, 2970);
    EXPECT_EQ(g.paperLength, 2100);
    // No lines at all: the division by zero gives 0, as the system's does.
    EXPECT_EQ(reports::pageGeometry(200, 200, 2100, 2970, 1, 0, 0, 0).lSpace, 0);
}

}  // namespace
}  // namespace reportstest
