#pragma once
// The page-layout report format: the lines of a format file as the page-layout reports
// read them (the weighing report's codes beginning with "D", the in-process report, the
// code-table reports). Two sorts of lines:
//
// Setting lines: the name in columns 1-7 (compared in upper case), the value from column 9.
//   I,INDEX expr   order of the weighing table       I,LEFTM n   left offset, 1/100 inch
//   I,GROUP expr   outer break key                   I,STYLE n   > 0 portrait, else landscape
//   I,BLOCK expr   inner break key                   I,CONDI expr  extra condition
//   I,INPUT,slot,title,prompt,default   (split at commas) an input box into cDName[slot]
//
// Layout lines, by fixed columns: 1 the section letter, 3-4 the command, 6-10 the
// sub-command (SAYxn, LINEp), 12-16, 18-22 and 24-28 the numbers A, B and C read as
// hundredths ("00150" is 1.50), E1 the text from column 18 and E2 from column 24 (both
// right-trimmed). A number column holding text reads as 0, as the runtime's VAL does.
#include <string>
#include <string_view>
#include <vector>

namespace reports {

enum class LayoutCommand {
    LF,  // evaluate E1, next line, print it at A inches
    NF,  // print E1 on the current line at A inches
    LO,  // print E2 at A inches from the top, B from the left
    NH,  // the rule span starts at the bottom of the current line
    LH,  // next line, a rule along its bottom from A to B; the span takes it in
    LV,  // a vertical rule at A across the rule span
    LX,  // a vertical rule at A from the bottom of line B to the bottom of line C
    SM,  // add E1 to sum slot A of the three sum arrays
    NA,  // store E1 in name slot A
};

// Where a printed text stands against its position (the x of SAYxn).
enum class SayAlign {
    Start,   // R: the text starts at the position
    End,     // L: the text ends at the position
    Centre,  // C: the text is centred on it
};

struct LayoutLine {
    char section = ' ';  // upper case
    LayoutCommand command = LayoutCommand::LF;
    SayAlign align = SayAlign::Start;
    int font = 3;  // SAYxn: 1, 2 or 3 (any other digit is font 3)
    int pen = 3;   // LINEp: 1, 2 or 3 (any other digit is pen 3)
    double a = 0, b = 0, c = 0;
    std::string e1, e2;
};

// An INPUT setting: the title, prompt and default text are expressions.
struct InputLine {
    int slot = 0;  // 1..10
    std::string title, prompt, text;
};

struct PageLayoutSettings {
    // Trimmed and upper-cased ("" when the format has no such line).
    std::string index, group, block, condi;
    double leftMargin = 0;  // hundredths of an inch
    double style = 1;       // greater than 0: portrait; 0 or less: landscape
    // In file order; lines whose slot lies outside 1..10 are left out.
    std::vector<InputLine> inputs;
};

// The setting lines among `lines` (a later line of a setting replaces an earlier one).
PageLayoutSettings readSettings(const std::vector<std::string>& lines);

// The layout line of a format line, or false when the line is none: no section letter,
// or a command that is not one of the language's (such lines are ignored).
bool readLayoutLine(std::string_view line, LayoutLine& out);
std::vector<LayoutLine> readLayout(const std::vector<std::string>& lines);

}  // namespace reports
