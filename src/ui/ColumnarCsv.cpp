/*
 * Writes a columnar report as CSV rows: header must come first for the byte-order mark, then line
 * for each printed report line. Each row is built in row_ and flushed with CRLF by endRow. Group
 * columns come from the line's groups and value columns from its cells or totals. Numbers use the
 * decimals the printed report uses.
 */
#include "ui/ColumnarCsv.h"

#include <algorithm>

#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"

namespace ui {

namespace {

std::string trimmedRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// A text cell: code page 874 to UTF-8, trailing blanks (field padding) dropped.
std::string textCell(std::string_view cp874) { return xbase::cp874ToUtf8(trimmedRight(cp874)); }

// A number with a dot and `decimals` decimals, rounded as the report rounds what it
// prints; no blanks, no separators.
std::string plainNumber(const xbase::Value& v, int decimals) {
    // Decimals are held to 0..9, so 12 becomes 9.
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    std::string s = xbase::formatNumber(v, 40, decimals);
    // formatNumber pads on the left to 40 characters; the blanks are removed, and an all-blank
    // result becomes "0".
    const size_t b = s.find_first_not_of(' ');
    s = b == std::string::npos ? std::string("0") : s.substr(b);
    // "-0.00" becomes "0.00" and "-0" becomes "0".
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0.00"
    return s;
}

// A number as the column prints it.
std::string figure(const ReportColumn& column, const xbase::Value& v) {
    // A non-plain column's picture decides the decimals when it has any; otherwise the value's own
    // decimals are used.
    return plainNumber(v, printedDecimals(column, static_cast<int>(v.decimals())));
}

std::string valueCell(const ReportColumn& column, const xbase::Value& v) {
    switch (v.type()) {
        case xbase::Type::Char: return textCell(v.str());
        case xbase::Type::Number: return figure(column, v);
        case xbase::Type::Date: {
            // An empty date gives an empty cell.
            if (v.isEmptyDate()) return {};
            return xbase::dtoc(v.jdn(), "yyyy-mm-dd");
        }
        case xbase::Type::Logical: return v.logical() ? "T" : "F";
        case xbase::Type::Nil: break;
    }
    return {};
}

}  // namespace

std::string csvField(std::string_view utf8) {
    // A field is quoted only if needed, with quotes doubled: ab"c becomes "ab""c".
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
    std::string q = "\"";
    for (char ch : utf8) {
        if (ch == '"') q += '"';
        q += ch;
    }
    q += '"';
    return q;
}

ColumnarCsv::ColumnarCsv(std::ostream& out, const std::vector<ReportColumn>& columns,
                         std::vector<std::string> groupLevels)
    : out_(out), columns_(columns), groupLevels_(std::move(groupLevels)) {}

void ColumnarCsv::endRow() {
    row_ += "\r\n";
    out_ << row_;
    row_.clear();
}

void ColumnarCsv::header() {
    // The UTF-8 byte-order mark is written once, before the header row.
    out_ << "\xEF\xBB\xBF";
    row_ = "row";
    for (const std::string& level : groupLevels_) row_ += "," + csvField(textCell(level));
    for (const ReportColumn& c : columns_) row_ += "," + csvField(textCell(c.heading));
    endRow();
}

void ColumnarCsv::groups(const ReportLine& line) {
    for (size_t i = 0; i < groupLevels_.size(); ++i) {
        row_ += ',';
        // A group the line lacks leaves an empty field; groups beyond the named levels are
        // dropped.
        if (i < line.groups.size()) row_ += csvField(textCell(line.groups[i]));
    }
}

void ColumnarCsv::line(const ReportLine& line) {
    if (line.kind == ReportLine::Kind::Detail) {
        row_ = "detail";
        groups(line);
        for (size_t i = 0; i < columns_.size(); ++i) {
            row_ += ',';
            // Missing cells still add a comma, so every row has the header's column count.
            if (line.cells && i < line.cells->size()) row_ += csvField(valueCell(columns_[i], (*line.cells)[i]));
        }
        endRow();
        return;
    }
    row_ = line.kind == ReportLine::Kind::Group ? "group" : "total";
    groups(line);
    bool labelled = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        row_ += ',';
        if (columns_[i].kind == ColumnKind::Totalled) {
            // A total is written only when the line carries both totals and decimals.
            if (line.totals && line.decimals) {
                const int own = std::clamp((*line.decimals)[i], 0, 9);
                // The total's own decimals are its column's largest seen; a picture's decimals
                // then override them in figure.
                row_ += figure(columns_[i], xbase::Value::number(static_cast<double>((*line.totals)[i]), 18, own));
            }
        } else if (!labelled) {
            std::string_view label = line.label;  // a summary label stands after two blanks
            while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
            row_ += csvField(textCell(label));
            labelled = true;
        }
    }
    endRow();
}

}  // namespace ui
