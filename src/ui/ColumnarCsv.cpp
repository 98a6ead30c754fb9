#include "ui/ColumnarCsv.h"

#include <cmath>
#include <cstdio>

#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"

namespace ui {

namespace {

std::string trimmedRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

bool looksLikeFormula(std::string_view t) {
    return !t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r');
}

// A text cell: code page 874 to UTF-8, trailing blanks (field padding) dropped.
std::string textCell(std::string_view cp874) {
    std::string t = xbase::cp874ToUtf8(trimmedRight(cp874));
    if (looksLikeFormula(t)) t.insert(t.begin(), '\'');
    return t;
}

// A number with a dot and exactly `decimals` decimals, no blanks, no separators.
std::string plainNumber(long double v, int decimals) {
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
    std::string s(buf);
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0.00"
    return s;
}

std::string valueCell(const xbase::Value& v) {
    switch (v.type()) {
        case xbase::Type::Char: return textCell(v.str());
        case xbase::Type::Number: {
            std::string s(xbase::formatNumberFixed(v, v.decimals()));
            size_t b = s.find_first_not_of(' ');
            return b == std::string::npos ? std::string("0") : s.substr(b);
        }
        case xbase::Type::Date: {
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
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
    std::string q = "\"";
    for (char ch : utf8) {
        if (ch == '"') q += '"';
        q += ch;
    }
    q += '"';
    return q;
}

ColumnarCsv::ColumnarCsv(std::ostream& out, const std::vector<ReportColumn>& columns) : out_(out), columns_(columns) {}

void ColumnarCsv::endRow() {
    row_ += "\r\n";
    out_ << row_;
    row_.clear();
}

void ColumnarCsv::header() {
    out_ << "\xEF\xBB\xBF";
    row_ = "row";
    for (const ReportColumn& c : columns_) row_ += "," + csvField(textCell(c.heading));
    endRow();
}

void ColumnarCsv::line(const ReportLine& line) {
    if (line.kind == ReportLine::Kind::Detail) {
        row_ = "detail";
        for (size_t i = 0; i < columns_.size(); ++i) {
            row_ += ',';
            if (line.cells && i < line.cells->size()) row_ += csvField(valueCell((*line.cells)[i]));
        }
        endRow();
        return;
    }
    row_ = line.kind == ReportLine::Kind::Group ? "group" : "total";
    bool labelled = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        row_ += ',';
        if (columns_[i].kind == ColumnKind::Totalled) {
            if (line.totals && line.decimals) row_ += plainNumber((*line.totals)[i], (*line.decimals)[i]);
        } else if (!labelled) {
            row_ += csvField(textCell(line.label));
            labelled = true;
        }
    }
    endRow();
}

}  // namespace ui
