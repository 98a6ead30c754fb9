// The page-layout format read by its fixed columns: setting lines by name, layout lines by
// section, command, sub-command, the hundredths numbers and the two expressions.
#include <gtest/gtest.h>

#include "LayoutLines.h"
#include "reports/PageLayoutFormat.h"

namespace reportstest {
namespace {

using reports::LayoutCommand;
using reports::LayoutLine;
using reports::SayAlign;

// The cases show the rules: section and command are upper-cased; SAYR gives Start, SAYL End and
// SAYC Centre; the SAY digit sets the font and the LINE digit the pen, and the other one stays 3.
// Numbers are hundredths, so "00150" gives 1.5 and "00003" gives 0.03. B comes from columns 18-22
// and C from 24-28, even where that text is also an expression. e1 runs from column 18 with
// trailing spaces dropped, and e2 from column 24, so "wdata->TRUCK" gives e2 ">TRUCK".
TEST(PageLayoutFormat, LayoutLinesAreReadByTheirColumns) {
    const struct {
        std::string line;
        char section;
        LayoutCommand command;
        SayAlign align;
        int font, pen;
        double a, b, c;
        std::string e1, e2;
    } cases[] = {
        {"D LF SAYR1 00150 wdata->TRUCK   ", 'D', LayoutCommand::LF, SayAlign::Start, 1, 3, 1.5, 0, 0, "wdata->TRUCK",
         ">TRUCK"},
        {"h nf sayl2 00725 'PAGE '+LTRIM(STR(nPage))", 'H', LayoutCommand::NF, SayAlign::End, 2, 3, 7.25, 0, 0,
         "'PAGE '+LTRIM(STR(nPage))", "'+LTRIM(STR(nPage))"},
        {"T LO SAYC3 00050 00400 'THE END'", 'T', LayoutCommand::LO, SayAlign::Centre, 3, 3, 0.5, 4, 0,
         "00400 'THE END'", "'THE END'"},
        // A font digit other than 1 and 2 is font 3; a pen digit other than 1 and 2, pen 3.
        {"D LF SAYR9 00100 X", 'D', LayoutCommand::LF, SayAlign::Start, 3, 3, 1, 0, 0, "X", ""},
        {"G LH LINE1 00050 00750", 'G', LayoutCommand::LH, SayAlign::Start, 3, 1, 0.5, 7.5, 0, "00750", ""},
        {"F LV LINE2 00050", 'F', LayoutCommand::LV, SayAlign::Start, 3, 2, 0.5, 0, 0, "", ""},
        {"S LX LINE7 00100 00003 00012", 'S', LayoutCommand::LX, SayAlign::Start, 3, 3, 1, 0.03, 0.12, "00003 00012",
         "00012"},
        {"B NH", 'B', LayoutCommand::NH, SayAlign::Start, 3, 3, 0, 0, 0, "", ""},
        {"E SM       00100 nNet", 'E', LayoutCommand::SM, SayAlign::Start, 3, 3, 1, 0, 0, "nNet", ""},
        {"D NA       01000 wdata->TRUCK", 'D', LayoutCommand::NA, SayAlign::Start, 3, 3, 10, 0, 0, "wdata->TRUCK",
         ">TRUCK"},
        // Text in a number's columns reads as 0.
        {"D LF SAYR1 ABCDE 'X'", 'D', LayoutCommand::LF, SayAlign::Start, 1, 3, 0, 0, 0, "'X'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LayoutLine l;
        // Only a line that reads as a layout line returns true; the fields are compared only after
        // that.
        ASSERT_TRUE(reports::readLayoutLine(c.line, l));
        EXPECT_EQ(l.section, c.section);
        EXPECT_EQ(l.command, c.command);
        EXPECT_EQ(l.align, c.align);
        EXPECT_EQ(l.font, c.font);
        EXPECT_EQ(l.pen, c.pen);
        // EXPECT_DOUBLE_EQ, because hundredths such as 0.03 have no exact binary value.
        EXPECT_DOUBLE_EQ(l.a, c.a);
        EXPECT_DOUBLE_EQ(l.b, c.b);
        EXPECT_DOUBLE_EQ(l.c, c.c);
        EXPECT_EQ(l.e1, c.e1);
        EXPECT_EQ(l.e2, c.e2);
    }
    // Setting lines, other section letters and other commands are no layout lines.
    LayoutLine l;
    // The rejected lines are a setting line, an unknown section letter X, an unknown command XX, a
    // lone section letter, an empty line and a comment line.
    for (const char* line :
         {"I,INDEX DTOS(DAYOUT)", "X LF SAYR1 00100 'A'", "D XX SAYR1 00100 'A'", "D", "", "* a comment"})
        EXPECT_FALSE(reports::readLayoutLine(line, l)) << line;
}

// readSettings keeps only setting and INPUT lines, so the layout line at the end of the list has
// no effect.
TEST(PageLayoutFormat, SettingLinesAreTrimmedAndUpperCasedAndInputsKeepTheirOrder) {
    const std::vector<std::string> lines = {
        settingLine("I,INDEX", "  dtos(dayout)+tmout  "),
        settingLine("i,group", "company"),
        settingLine("I,BLOCK", "company+product"),
        settingLine("I,CONDI", "wdata->factor = 'y'"),
        settingLine("I,LEFTM", "25"),
        settingLine("I,STYLE", "0"),
        "I,INPUT,3,'CUSTOMER','NAME OF THE CUSTOMER',SPACE(40)",
        "I,INPUT,11,'NO','SLOT 11 IS NONE',''",
        "I,INPUT,0,'NO','SLOT 0 IS NONE',''",
        "I,INPUT,1,'FIRST'",
        settingLine("I,GROUP", "product"),  // the last one counts
        layoutLine('D', "LF", "SAYR1", "00100", "'not a setting'"),
    };
    const reports::PageLayoutSettings s = reports::readSettings(lines);
    // The value is trimmed at both ends and upper-cased.
    EXPECT_EQ(s.index, "DTOS(DAYOUT)+TMOUT");
    // Names match case-insensitively ("i,group"), and the later GROUP replaces the earlier
    // "COMPANY".
    EXPECT_EQ(s.group, "PRODUCT");
    EXPECT_EQ(s.block, "COMPANY+PRODUCT");
    EXPECT_EQ(s.condi, "WDATA->FACTOR = 'Y'");  // text constants upper-cased too
    // LEFTM and STYLE are kept as numbers, not as text.
    EXPECT_DOUBLE_EQ(s.leftMargin, 25);
    EXPECT_DOUBLE_EQ(s.style, 0);
    // Of the four INPUT lines, the ones for slots 11 and 0 are dropped; slots 3 and 1 stay in file
    // order.
    ASSERT_EQ(s.inputs.size(), 2u);
    EXPECT_EQ(s.inputs[0].slot, 3);
    // Title, prompt and default are kept as unevaluated expressions, quotes included.
    EXPECT_EQ(s.inputs[0].title, "'CUSTOMER'");
    EXPECT_EQ(s.inputs[0].prompt, "'NAME OF THE CUSTOMER'");
    EXPECT_EQ(s.inputs[0].text, "SPACE(40)");
    EXPECT_EQ(s.inputs[1].slot, 1);
    EXPECT_EQ(s.inputs[1].title, "'FIRST'");
    // An INPUT line that stops after its title leaves the prompt empty.
    EXPECT_EQ(s.inputs[1].prompt, "");

    // Without setting lines: no keys, no offset, portrait.
    const reports::PageLayoutSettings none = reports::readSettings({"D LF SAYR1 00100 'A'"});
    EXPECT_TRUE(none.index.empty() && none.group.empty() && none.block.empty() && none.condi.empty());
    EXPECT_DOUBLE_EQ(none.leftMargin, 0);
    // With no STYLE line the style is 1.
    EXPECT_DOUBLE_EQ(none.style, 1);
}

}  // namespace
}  // namespace reportstest
