#pragma once
// The columnar report: rows of values printed in columns under centred title lines and
// left page-header lines, with column headings between rules, grid lines, groups with a
// heading and a footer (record count and the totals of the totalled columns), the running
// totals at the foot of every page and the grand total on the last, and "PAGE n" at the
// bottom. A summary report prints one line per group instead of the rows. A group's last
// row stays on the page of its footer; a group going on over a page break repeats its
// heading with " (CONTINUED)". Columns wider than the upright paper turn it; wider than
// the turned paper, every font is made smaller until they fit. A number too wide for its
// column is set narrower (down to 60%), then shown as asterisks, never cut.
//
// The report knows nothing of what it prints: the rows come from a ReportRows, values
// are the expression language's values (texts in code page 874), and the pages go to any
// Canvas. It draws page by page as the rows arrive, so a report of any length costs the
// memory of one page.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/Canvas.h"
#include "xbase/Value.h"

namespace xbase {
class Settings;
}

namespace ui {

enum class ColumnKind {
    Plain,     // the value as it is: numbers right-aligned, other values left-aligned
    Picture,   // shaped by the column's picture, right-aligned
    Totalled,  // as Picture, and summed into the group and report totals
};

struct ReportColumn {
    std::string heading;
    int width = 10;  // in characters of the body font (the average of its digits and capitals)
    ColumnKind kind = ColumnKind::Plain;
    std::string picture;  // Picture and Totalled columns
};

// The decimals a figure of the column shows (0 to 9): its picture's, else the figure's own.
int printedDecimals(const ReportColumn& column, int own);

struct ReportFonts {
    ports::Font heading;  // title, page header and footer, column headings
    ports::Font group;    // group headings, labels and footer texts
    ports::Font body;     // column contents and totals
};

// The paper (tenths of a millimetre, given upright) and the margins (inches from the
// edges of the canvas). Automatic turns the paper sideways when the columns are wider
// than the upright page. The paper is set on every page (Canvas::setPaperSize): the
// canvas does not tell its own.
struct ReportPage {
    int paperWidth = 2100;
    int paperLength = 2970;
    enum class Orientation { Automatic, Portrait, Landscape } orientation = Orientation::Automatic;
    double left = 0.2, right = 0.2, top = 0.2, bottom = 1.0;
};

struct ReportLayout {
    std::vector<std::string> titleLines;   // centred
    std::vector<std::string> headerLines;  // left
    std::string pageLabel = "PAGE ";       // the footer: this and the page number
    ReportFonts fonts;
    ports::Pen rule;
    ReportPage page;
    int columnSeparation = 4;              // blanks between two columns
    bool summary = false;                  // one line per group instead of the rows
    std::string groupFooter = "Subtotal";  // detail form: the words before the count
    std::string recordsLabel = " RECORDS";
    std::string grandTotalLabel = "GRAND TOTAL";
};

// What a group starts with; the rows decide it at each group's first row.
struct GroupStart {
    bool newPage = false;    // the group begins a page (not for the first group)
    bool blankLine = false;  // a blank line before the group (not at the top of a page)
    std::string heading;     // detail form: the group's heading line ("" for none)
    std::string label;       // summary form: the group's label, printed in column 1
};

// The rows in order. For each row the report asks its group key, at a group's first row
// startGroup, then its cells; it reads one row ahead, so a row's cells are asked before
// the next row's key (and the group starts after the previous group's footer).
class ReportRows {
public:
    virtual ~ReportRows() = default;
    // Moves to the next row (the first at the first call); false when there is none.
    virtual bool next() = 0;
    // The group of the current row: a new group starts where the key changes.
    virtual std::string groupKey() = 0;
    // Called at the first row of every group; `number` counts the groups from 0.
    virtual void startGroup(std::uint64_t number, GroupStart& start) = 0;
    // The values of the current row, one per column.
    virtual void cells(std::vector<xbase::Value>& out) = 0;
};

// One line of the report as it is printed, for copies in other forms (CSV): the rows,
// the group footers (the summary lines in summary form) and the grand total. Page headings
// and the running totals of the pages are left out.
struct ReportLine {
    enum class Kind { Detail, Group, Total };
    Kind kind = Kind::Detail;
    std::string_view label;                            // Group and Total: the footer text, or the group's label
    const std::vector<xbase::Value>* cells = nullptr;  // Detail
    // Group and Total: per column, the sum (0 in columns not totalled) and the most
    // decimals among the values summed.
    const std::vector<long double>* totals = nullptr;
    const std::vector<int>* decimals = nullptr;
    std::uint64_t count = 0;  // rows in the group or the report
    // Detail and Group: the group the line belongs to, outermost level first: its heading
    // (detail form) or its label (summary form). Empty for the grand total.
    std::span<const std::string> groups;
};

class ColumnarReport {
public:
    ColumnarReport(ports::Canvas& canvas, std::vector<ReportColumn> columns, ReportLayout layout,
                   const xbase::Settings& settings);
    // A report that lays out no page: it gives its lines alone (copy()).
    ColumnarReport(std::vector<ReportColumn> columns, ReportLayout layout, const xbase::Settings& settings);
    ~ColumnarReport();
    ColumnarReport(const ColumnarReport&) = delete;
    ColumnarReport& operator=(const ColumnarReport&) = delete;

    // Each printed line, as it is laid out.
    std::function<void(const ReportLine&)> onLine;
    // After every 256 rows with the rows so far; returning false stops the report.
    std::function<bool(std::uint64_t rows)> onProgress;

    // Prints every row on the canvas, whose first page has begun. False when onProgress
    // stopped it (the pages drawn so far are incomplete).
    bool print(ReportRows& rows);
    // Gives every line to onLine as print() would, without laying out a page (a copy
    // alone); the rows are asked in the same order. False when onProgress stopped it.
    bool copy(ReportRows& rows);

    int pages() const;
    std::uint64_t rows() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace ui
