/*
 * Reads a fixed-column script line: the first five characters, upper-cased, choose the command,
 * and every numeric and text field is then read from its columns whatever the command, so fields a
 * command ignores still hold values. toDevice turns hundredths of an inch into dots.
 */
#include "ticket/ScriptLine.h"

#include <cmath>

#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace ticket {

namespace {

// SUBSTR(line, from, count) with 1-based columns; past the end gives "".
std::string_view columns(std::string_view line, size_t from, size_t count = std::string_view::npos) {
    // A `from` of 0 wraps as unsigned to a huge value, so it gives "" just like a start past the
    // end.
    if (from - 1 >= line.size()) return {};
    return line.substr(from - 1, count);
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

ScriptLine parseScriptLine(std::string_view line) {
    if (line.size() > 200) line = line.substr(0, 200);
    ScriptLine l;
    std::string word = xbase::upperAscii(columns(line, 1, 5));
    std::string_view head(word);
    char digit = word.size() >= 5 ? word[4] : ' ';
    std::string_view four = head.substr(0, std::min<size_t>(4, head.size()));

    if (four == "FONT" || four == "SAYR")
        l.op = ScriptOp::SayR;
    else if (four == "SAYL")
        l.op = ScriptOp::SayL;
    else if (four == "SAYC")
        l.op = ScriptOp::SayC;
    else if (head == "LINE1" || head == "LINE2" || head == "LINE3")
        l.op = ScriptOp::Line;
    else if (head == "IMAGE")
        l.op = ScriptOp::Image;
    else if (head == "WMFIM")
        l.op = ScriptOp::Metafile;
    else if (head == "RAWIM")
        l.op = ScriptOp::Raw;
    else if (head == "PSIZE")
        l.op = ScriptOp::PaperSize;
    else
        return l;

    // Any fifth character other than '1' or '2', a blank included, selects font 3.
    l.font = digit == '1' ? 1 : digit == '2' ? 2 : 3;
    // The pen is the digit itself: "LINE2" gives pen 2.
    if (l.op == ScriptOp::Line) l.pen = digit - '0';
    l.row = xbase::textToNumber(columns(line, 7, 5));
    l.column = xbase::textToNumber(columns(line, 13, 5));
    l.row2 = xbase::textToNumber(columns(line, 19, 5));
    l.column2 = xbase::textToNumber(columns(line, 25, 5));
    l.expression = std::string(trimRight(columns(line, 19)));
    l.file = std::string(xbase::trimBlanks(columns(line, 7)));
    return l;
}

int toDevice(double hundredths, int dpi) {
    // Example: 150 hundredths at 300 dpi is 450 dots; 1 at 150 dpi is 1.5, cut to 1.
    double d = std::trunc(hundredths * dpi / 100.0);
    // The clamp to ±1e9 keeps the int cast in range; a NaN fails the comparison and takes the low
    // bound.
    if (!(d > -1e9)) return -1000000000;  // also NaN
    if (d > 1e9) return 1000000000;
    return static_cast<int>(d);
}

}  // namespace ticket
