/*
 * Writes the report's lines as rows of one worksheet in an xlsx workbook built with libxlsxwriter.
 * The constructor makes a private temporary folder, opens a constant-memory workbook inside it and
 * writes a bold heading row (group level names, then column headings) that stays frozen in place.
 * Each line() call fills the next row: the group texts go in the leading columns, then either a
 * detail row's values or, for footers and totals, bold sums in the Totalled columns and the label
 * in the first column that is not totalled. Column widths grow as cells are written and are
 * applied at commit(), which closes the workbook and copies it to the target path. The destructor
 * closes a workbook that was never committed and removes the folder.
 */
#include "ui/ColumnarXlsx.h"

#include <stdlib.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "ports/WholeFile.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace ui {

namespace {

// The widest a column may be set, in characters; a measured width of 75 plus 2 of padding becomes
// 60.
constexpr double kMaxWidth = 60;

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// How many characters a text takes in a column: Thai marks take none.
double columnsOf(std::string_view cp874) {
    double n = 0;
    // Thai marks combine with the letter before them, so they add no width.
    for (char c : cp874)
        if (!xbase::cp874IsMark(static_cast<unsigned char>(c))) ++n;
    return n;
}

// The number format that shows `decimals` decimals with thousands separators.
std::string numberFormat(int decimals) {
    // For example, 2 gives "#,##0.00"; 0 or a negative count gives "#,##0".
    return decimals > 0 ? "#,##0." + std::string(static_cast<size_t>(decimals), '0') : std::string("#,##0");
}

}  // namespace

struct ColumnarXlsx::State {
    std::string path;
    std::vector<ReportColumn> columns;
    std::vector<std::string> levels;
    std::string dir;  // a private folder for the library's file
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* date = nullptr;
    lxw_format* boldText = nullptr;
    // Each format is made once for its pair and reused by every cell with the same decimals and
    // weight.
    std::map<std::pair<int, bool>, lxw_format*> figures;  // by decimals and bold
    // The widest content seen so far in each sheet column, in characters: the level columns first,
    // then the report columns.
    std::vector<double> widths;
    lxw_row_t row = 0;

    lxw_format* figure(int decimals, bool bold) {
        // operator[] inserts a null entry on first use, and that null is the signal to create the
        // format.
        auto& f = figures[{decimals, bold}];
        if (!f) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat(decimals).c_str());
            if (bold) format_set_bold(f);
        }
        return f;
    }

    void text(lxw_col_t col, std::string_view cp874, lxw_format* f = nullptr) {
        const std::string t = trimmed(cp874);
        // A text of blanks alone writes no cell and leaves the width as it is.
        if (t.empty()) return;
        worksheet_write_string(sheet, row, col, xbase::cp874ToUtf8(t).c_str(), f);
        widths[col] = std::max(widths[col], columnsOf(t));
    }

    void number(lxw_col_t col, double v, int decimals, bool bold) {
        worksheet_write_number(sheet, row, col, v, figure(decimals, bold));
        // As wide as the number with its separators and decimals.
        const double digits = std::max(1.0, std::floor(std::log10(std::max(1.0, std::fabs(v)))) + 1);
        widths[col] = std::max(widths[col],
                               digits + std::floor((digits - 1) / 3) + (decimals ? decimals + 1 : 0) + (v < 0 ? 1 : 0));
    }

    int decimalsOf(size_t i, int own) const { return printedDecimals(columns[i], own); }

    void value(lxw_col_t col, size_t i, const xbase::Value& v) {
        switch (v.type()) {
            case xbase::Type::Char: text(col, v.str()); break;
            case xbase::Type::Number: number(col, v.num(), decimalsOf(i, static_cast<int>(v.decimals())), false); break;
            case xbase::Type::Date:
                if (!v.isEmptyDate()) {
                    // Stored as a day count from 1899-12-30, the spreadsheet day zero, and shown
                    // through the dd/mm/yyyy format, which is 10 characters wide; an empty date
                    // leaves the cell blank.
                    worksheet_write_number(sheet, row, col, v.jdn() - xbase::dateFromYmd(1899, 12, 30), date);
                    widths[col] = std::max(widths[col], 10.0);
                }
                break;
            // Logical values are written without a format and do not change the width; other value
            // types write nothing.
            case xbase::Type::Logical: worksheet_write_boolean(sheet, row, col, v.logical(), nullptr); break;
            default: break;
        }
    }
};

ColumnarXlsx::ColumnarXlsx(std::string path, const std::vector<ReportColumn>& columns,
                           std::vector<std::string> groupLevels)
    : s_(std::make_unique<State>()) {
    State& s = *s_;
    s.path = std::move(path);
    s.columns = columns;
    s.levels = std::move(groupLevels);
    std::string pattern = (std::filesystem::temp_directory_path() / "truckscale-xlsx-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. On failure book and sheet stay null, so failed() is
    // true and line() and commit() do nothing.
    if (!::mkdtemp(pattern.data())) return;
    s.dir = pattern;
    // Rows go to the file as they come (constant memory): a report of any length.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = s.dir.data();
    s.book = workbook_new_opt((s.dir + "/book.xlsx").c_str(), &options);
    if (!s.book) return;
    s.sheet = workbook_add_worksheet(s.book, "REPORT");
    s.heading = workbook_add_format(s.book);
    format_set_bold(s.heading);
    s.boldText = workbook_add_format(s.book);
    format_set_bold(s.boldText);
    s.date = workbook_add_format(s.book);
    format_set_num_format(s.date, "dd/mm/yyyy");
    // The widths are sized before the heading row, because text() indexes them.
    s.widths.assign(s.levels.size() + s.columns.size(), 0);
    lxw_col_t col = 0;
    for (const std::string& level : s.levels) s.text(col++, level, s.heading);
    for (const ReportColumn& c : s.columns) s.text(col++, c.heading, s.heading);
    worksheet_freeze_panes(s.sheet, 1, 0);
    ++s.row;
}

ColumnarXlsx::~ColumnarXlsx() {
    if (s_->book) workbook_close(s_->book);
    if (!s_->dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(s_->dir, ec);
    }
}

bool ColumnarXlsx::failed() const { return !s_->sheet; }

void ColumnarXlsx::line(const ReportLine& line) {
    State& s = *s_;
    // The sheet is null after a failed start or after commit(), and any later line is dropped.
    if (!s.sheet) return;
    lxw_col_t col = 0;
    for (size_t i = 0; i < s.levels.size(); ++i, ++col)
        if (i < line.groups.size()) s.text(col, line.groups[i]);
    if (line.kind == ReportLine::Kind::Detail) {
        for (size_t i = 0; i < s.columns.size(); ++i, ++col)
            if (line.cells && i < line.cells->size()) s.value(col, i, (*line.cells)[i]);
    } else {
        // The label goes in the first column that is not Totalled; if every column is Totalled,
        // the label is not written.
        bool labelled = false;
        for (size_t i = 0; i < s.columns.size(); ++i, ++col) {
            if (s.columns[i].kind == ColumnKind::Totalled) {
                if (line.totals && line.decimals)
                    s.number(col, static_cast<double>((*line.totals)[i]), s.decimalsOf(i, (*line.decimals)[i]), true);
            } else if (!labelled) {
                s.text(col, line.label, s.boldText);
                labelled = true;
            }
        }
    }
    ++s.row;
}

bool ColumnarXlsx::commit() {
    State& s = *s_;
    if (!s.book) return false;
    for (size_t i = 0; i < s.widths.size(); ++i)
        worksheet_set_column(s.sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             std::min(kMaxWidth, s.widths[i] + 2), nullptr);
    const lxw_error closed = workbook_close(s.book);
    // Cleared so that the destructor does not close the workbook again and later lines are
    // ignored.
    s.book = nullptr;
    s.sheet = nullptr;
    if (closed != LXW_NO_ERROR) return false;
    std::ifstream in(s.dir + "/book.xlsx", std::ios::binary);
    if (!in) return false;
    ports::WholeFile out(s.path);
    if (out.failed()) return false;
    // The whole file is streamed across, and WholeFile's commit decides the result; the destructor
    // removes the temporary copy.
    out.stream() << in.rdbuf();
    return out.commit();
}

}  // namespace ui
