#pragma once
// The copies a weighing report run writes beside its pages, whichever kind of report it
// is: the CSV file and the workbook the run asks for (ReportOptions::csvPath, xlsxPath;
// written whole, put in place only when the report printed) and the preview's copies
// (the files csvCopy and xlsxCopy, ready before the print job ends). Every printed
// line of the report goes to each of them (ui/ColumnarCsv.h, ui/ColumnarXlsx.h).
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "reports/ReportRun.h"
#include "ui/ColumnarReport.h"

namespace reports {

class ReportCopyFiles {
public:
    ReportCopyFiles(core::Context& cx, const ReportOptions& options);
    ~ReportCopyFiles();
    ReportCopyFiles(const ReportCopyFiles&) = delete;
    ReportCopyFiles& operator=(const ReportCopyFiles&) = delete;

    // Begins every copy asked for with its columns and group levels; false when a file
    // asked for cannot be begun (the operator is told). A preview's workbook that cannot
    // be begun is left out.
    bool open(const std::vector<ui::ReportColumn>& columns, std::vector<std::string> groupLevels = {"GROUP"});
    // Whether any copy is written.
    bool any() const;
    void line(const ui::ReportLine& line);
    // The preview's copies, before the print job ends.
    void forPreview();
    // The files asked for, once the report printed; false when one could not be written
    // (the operator is told).
    bool commit();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace reports
