/*
 * Parses the format file's lines by fixed columns counted from 1. readSettings matches "I,..."
 * names in columns 1-7 and takes their values from column 9. readLayout keeps only lines whose
 * first column is a section letter and whose columns 3-4 name a known command. Short lines yield
 * empty fields.
 */
#include "reports/PageLayoutFormat.h"

#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace reports {

namespace {

// Columns `from`..`from + len - 1` (counted from 1); what the line holds of them.
std::string_view columns(std::string_view line, size_t from, size_t len = std::string_view::npos) {
    // Guards substr(): a line that does not reach the start column gives an empty view instead of
    // throwing.
    if (line.size() < from) return {};
    return line.substr(from - 1, len);
}

std::string upperTrimmed(std::string_view s) { return xbase::upperAscii(xbase::trimBlanks(s)); }

// The fields of an INPUT line: the whole line split at commas.
std::vector<std::string_view> splitCommas(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// Five columns read in hundredths; for example, "  150" gives 1.5.
double hundredths(std::string_view line, size_t from) { return xbase::textToNumber(columns(line, from, 5)) / 100.0; }

bool commandOf(std::string_view text, LayoutCommand& out) {
    static const struct {
        const char* name;
        LayoutCommand command;
    } kCommands[] = {{"LF", LayoutCommand::LF}, {"NF", LayoutCommand::NF}, {"LO", LayoutCommand::LO},
                     {"NH", LayoutCommand::NH}, {"LH", LayoutCommand::LH}, {"LV", LayoutCommand::LV},
                     {"LX", LayoutCommand::LX}, {"SM", LayoutCommand::SM}, {"NA", LayoutCommand::NA}};
    const std::string upper = xbase::upperAscii(text);
    for (const auto& c : kCommands)
        if (upper == c.name) {
            out = c.command;
            return true;
        }
    return false;
}

}  // namespace

PageLayoutSettings readSettings(const std::vector<std::string>& lines) {
    PageLayoutSettings s;
    for (const std::string& line : lines) {
        const std::string name = xbase::upperAscii(xbase::trimBlanks(columns(line, 1, 7)));
        const std::string_view value = columns(line, 9);
        // Each setting except INPUT takes the last line that names it; every valid INPUT line is
        // kept, in file order.
        if (name == "I,INDEX") {
            s.index = upperTrimmed(value);
        } else if (name == "I,GROUP") {
            s.group = upperTrimmed(value);
        } else if (name == "I,BLOCK") {
            s.block = upperTrimmed(value);
        } else if (name == "I,CONDI") {
            s.condi = upperTrimmed(value);
        } else if (name == "I,LEFTM") {
            s.leftMargin = xbase::textToNumber(value);
        } else if (name == "I,STYLE") {
            s.style = xbase::textToNumber(value);
        } else if (name == "I,INPUT") {
            // Split from the start of the line, so field 0 is "I", field 1 is "INPUT" and field 2
            // is the slot. For example, "I,INPUT,3,Title,Prompt,Text" fills slot 3.
            const std::vector<std::string_view> f = splitCommas(line);
            const double slot = f.size() > 2 ? xbase::textToNumber(f[2]) : 0;
            // The slot is truncated to an integer: 10.5 gives slot 10, while 0, 11 or a missing
            // slot drops the line.
            if (!(slot >= 1 && slot < 11)) continue;
            InputLine in;
            in.slot = static_cast<int>(slot);
            if (f.size() > 3) in.title = xbase::trimBlanks(f[3]);
            if (f.size() > 4) in.prompt = xbase::trimBlanks(f[4]);
            // A comma inside the default text splits it, and only its first part is kept.
            if (f.size() > 5) in.text = xbase::trimBlanks(f[5]);
            s.inputs.push_back(std::move(in));
        }
    }
    return s;
}

bool readLayoutLine(std::string_view line, LayoutLine& out) {
    if (line.empty()) return false;
    const char section = xbase::upperAscii(line[0]);
    if (std::string_view("HGBDESTF").find(section) == std::string_view::npos) return false;
    LayoutLine l;
    l.section = section;
    if (!commandOf(columns(line, 3, 2), l.command)) return false;
    const std::string sub = xbase::upperAscii(columns(line, 6, 5));
    // Columns 6-10 hold a sub-command. "SAYL2" aligns to the end in font 2, "SAYC1" centres in
    // font 1, and any other SAY aligns to the start in font 3.
    const char kind = sub.size() > 3 ? sub[3] : ' ';
    const char digit = sub.size() > 4 ? sub[4] : ' ';
    if (sub.compare(0, 3, "SAY") == 0) {
        l.align = kind == 'L' ? SayAlign::End : kind == 'C' ? SayAlign::Centre : SayAlign::Start;
        l.font = digit == '1' ? 1 : digit == '2' ? 2 : 3;
    }
    // LINE followed by digit 1 or 2 selects that pen; any other ending selects pen 3.
    if (sub.compare(0, 4, "LINE") == 0) l.pen = digit == '1' ? 1 : digit == '2' ? 2 : 3;
    // Numbers are read at columns 12, 18 and 24. The text from column 18 and from column 24 onward
    // is also kept as expressions, so either reading is available to the interpreter.
    l.a = hundredths(line, 12);
    l.b = hundredths(line, 18);
    l.c = hundredths(line, 24);
    l.e1 = xbase::trimTrailing(columns(line, 18));
    l.e2 = xbase::trimTrailing(columns(line, 24));
    out = std::move(l);
    return true;
}

std::vector<LayoutLine> readLayout(const std::vector<std::string>& lines) {
    std::vector<LayoutLine> out;
    LayoutLine l;
    for (const std::string& line : lines)
        if (readLayoutLine(line, l)) out.push_back(l);
    return out;
}

}  // namespace reports
