/*
 * Reads a columnar format line by line into a ColumnarFormat; a later line overwrites what an
 * earlier line of the same keyword set. missingLine then checks the parsed format in a fixed order
 * and names the first part it lacks.
 */
#include "reports/ColumnarFormat.h"

#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace reports {

namespace {

// Columns 4 and 5 as a column number 1..20, or 0.
int columnNumber(std::string_view keyword) {
    // The column is taken from the fourth and fifth characters: "CD205" gives 5, while "CT1A2"
    // gives 0 and is ignored.
    if (keyword.size() < 5 || !xbase::isDigit(keyword[3]) || !xbase::isDigit(keyword[4])) return 0;
    int n = (keyword[3] - '0') * 10 + (keyword[4] - '0');
    return n >= 1 && n <= kMaxColumns ? n : 0;
}

bool filled(const std::optional<std::string>& v) { return v && !xbase::trimBlanks(*v).empty(); }

}  // namespace

void applyFormatLine(ColumnarFormat& f, std::string_view line) {
    // Short lines are padded to five, so a line of just "INDEX" gives an empty argument.
    std::string keyword = xbase::upperAscii(line.substr(0, std::min<size_t>(5, line.size())));
    keyword.resize(5, ' ');
    // The argument starts at index 6, the seventh column; the sixth column is skipped.
    std::string arg = line.size() > 6 ? xbase::trimTrailing(line.substr(6)) : std::string();

    if (keyword == "INDEX") {
        f.index = arg;
    } else if (keyword == "GROUP") {
        // GROUP resets GHEAD and GFOOT, so those lines count only when they come after it.
        f.group = arg;
        f.ghead = arg;
        f.gfoot = "Subtotal";
        f.gfootGiven = false;
    } else if (keyword == "GHEAD") {
        f.ghead = arg;
    } else if (keyword == "GFOOT") {
        f.gfoot = arg;
        f.gfootGiven = true;
    } else if (keyword == "HEAD1") {
        f.head1 = arg;
    } else if (keyword == "HEAD2") {
        f.head2 = arg;
    } else if (keyword.compare(0, 3, "CSZ") == 0) {
        if (int n = columnNumber(keyword))
            f.columns[static_cast<size_t>(n - 1)].width = static_cast<int>(xbase::textToNumber(arg));
    } else if (keyword.compare(0, 2, "CT") == 0) {
        if (int n = columnNumber(keyword)) f.columns[static_cast<size_t>(n - 1)].heading = arg;
    } else if (keyword.compare(0, 2, "CD") == 0) {
        if (int n = columnNumber(keyword)) {
            FormatColumn& c = f.columns[static_cast<size_t>(n - 1)];
            c.content = arg;
            // The kind is the third character: "CD312" sets column 12 to kind '3'.
            c.kind = keyword[2];
            if (n > f.columnCount) f.columnCount = n;
        }
    } else if (keyword.compare(0, 2, "CP") == 0) {
        if (int n = columnNumber(keyword)) f.columns[static_cast<size_t>(n - 1)].picture = arg;
    }
}

ColumnarFormat parseColumnarFormat(const std::vector<std::string>& lines) {
    ColumnarFormat f;
    for (const std::string& line : lines) applyFormatLine(f, line);
    return f;
}

std::string missingLine(const ColumnarFormat& f, bool summary) {
    if (!filled(f.index)) return "INDEX";
    if (!filled(f.group)) return "GROUP";
    if (f.columnCount == 0) return "CD";
    for (int i = 0; i < f.columnCount; ++i) {
        const FormatColumn& c = f.columns[static_cast<size_t>(i)];
        // Only printed columns up to columnCount need a heading; a CT line with blank text still
        // counts as given.
        if (c.printed() && !c.heading) {
            const int n = i + 1;
            // For example, i = 2 gives "CT03".
            return std::string("CT") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
        }
    }
    if (summary && (!f.gfootGiven || xbase::trimBlanks(f.gfoot).empty())) return "GFOOT";
    return {};
}

}  // namespace reports
