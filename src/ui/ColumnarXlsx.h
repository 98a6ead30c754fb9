#pragma once
// A columnar report as a workbook for people (xlsx, written with libxlsxwriter): one sheet
// with a heading row (a column per group level, then the column headings), then a row per
// printed line of the report: the rows, the group footers (the summary lines of a summary
// report) and the grand total, those two in bold. Unlike the CSV copy the cells keep their
// types: texts stay texts (ticket numbers keep their zeros, a text beginning with "-"
// stays as it is), figures are numbers shown with the decimals the report prints them with
// (its picture's, else the value's own), dates are dates. Thai text is written as Unicode;
// the columns are as wide as what they hold.
//
// The workbook is written whole (ports/WholeFile.h) when commit() is called.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ColumnarReport.h"

namespace ui {

class ColumnarXlsx {
public:
    // `groupLevels` names the group columns, outermost first. failed() tells when the
    // workbook could not be begun.
    ColumnarXlsx(std::string path, const std::vector<ReportColumn>& columns,
                 std::vector<std::string> groupLevels = {"GROUP"});
    ~ColumnarXlsx();
    ColumnarXlsx(const ColumnarXlsx&) = delete;
    ColumnarXlsx& operator=(const ColumnarXlsx&) = delete;

    bool failed() const;
    // A printed line of the report (ColumnarReport::onLine).
    void line(const ReportLine& line);
    // Closes the workbook and puts it in place; false when it could not be written.
    bool commit();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace ui
