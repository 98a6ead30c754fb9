#pragma once
// One line of a ticket script, read by its columns (1-based): the command word in 1-5,
// the row in 7-11 and the column in 13-17 (hundredths of an inch from the top and left of
// the printable area), a second row and column in 19-23 and 25-29 for lines, the
// expression in 19-200 for text and image commands, a file name in 7-200 for metafiles
// and raw printer data. A word that is no command makes the line a comment.
#include <string>
#include <string_view>

namespace ticket {

enum class ScriptOp {
    Comment,    // any other word
    SayR,       // "FONT"/"SAYR" + digit: left edge at the column
    SayL,       // "SAYL" + digit: ends at the column
    SayC,       // "SAYC" + digit: centred on the column
    Line,       // "LINE1".."LINE3"
    Image,      // "IMAGE": a bitmap at its own size
    Metafile,   // "WMFIM": a Windows metafile played over the page
    Raw,        // "RAWIM": a file's bytes passed to the printer
    PaperSize,  // "PSIZE": a custom paper size
};

struct ScriptLine {
    ScriptOp op = ScriptOp::Comment;
    int font = 3;  // text commands: ticket font 1..3 (fifth character "1", "2", else 3)
    int pen = 1;   // lines: pen 1..3
    double row = 0, column = 0, row2 = 0, column2 = 0;  // hundredths of an inch
    std::string expression;  // text and image commands: columns 19-200, trailing blanks removed
    std::string file;        // metafile and raw commands: columns 7-200, blanks removed at both ends
};

// Reads a line (a record of the script table; longer lines are cut to 200 characters).
ScriptLine parseScriptLine(std::string_view line);

// Hundredths of an inch as device units at `dpi` dots per inch, cut to a whole number.
int toDevice(double hundredths, int dpi);

}  // namespace ticket
