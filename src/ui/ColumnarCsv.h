#pragma once
// A columnar report as a plain CSV file (RFC 4180) for programs: UTF-8 with a byte-order
// mark (so that spreadsheet programs read the Thai text right), a header row of "row", a column per
// group level and the column headings, then one row per printed line of the report:
// "detail" for the rows, "group" for the group footers (the summary lines of a summary
// report) and "total" for the grand total. The group columns hold the heading of the
// row's group on every row of the group (so that a spreadsheet can filter and pivot on
// it). Numbers are written plainly with a dot and no picture, with the decimals the
// report prints them with (its picture's, else the value's own); a footer's text stands in
// the first column that holds no total; dates are written yyyy-mm-dd.
//
// Fields are quoted when they hold a comma, a quote or a line break (quotes doubled);
// texts are written as they are, with no marks for spreadsheets (a program reading the
// file gets the values). People open the workbook copy (ColumnarXlsx.h), whose cells are
// typed: there a text is never taken for a number or a formula.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ColumnarReport.h"

namespace ui {

// One field as written: quoted when needed.
std::string csvField(std::string_view utf8);

class ColumnarCsv {
public:
    // `groupLevels` names the group columns, outermost first.
    ColumnarCsv(std::ostream& out, const std::vector<ReportColumn>& columns,
                std::vector<std::string> groupLevels = {"GROUP"});
    // The byte-order mark and the header row.
    void header();
    // A printed line of the report (ColumnarReport::onLine).
    void line(const ReportLine& line);

private:
    void endRow();
    void groups(const ReportLine& line);
    std::ostream& out_;
    std::vector<ReportColumn> columns_;
    std::vector<std::string> groupLevels_;
    std::string row_;
};

}  // namespace ui
