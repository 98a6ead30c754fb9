/*
 * Keeps up to three writers behind a private State: the requested CSV file, the preview's CSV
 * copy, and one workbook that writes either the requested xlsx path or, when none was asked for,
 * the preview's xlsx copy. open must come first; it begins each file and writes the CSV headers.
 * line then feeds each printed line to every writer that exists, forPreview commits the preview
 * copies before the print job ends, and commit puts the requested files in place once the report
 * printed. A requested file that fails tells the operator and returns false, while a failing
 * preview copy is dropped without a message.
 */
#include "reports/ReportCopies.h"

#include <optional>

#include "ports/Paths.h"
#include "ports/WholeFile.h"
#include "reports/Messages.h"
#include "ui/ColumnarCsv.h"
#include "ui/ColumnarXlsx.h"

namespace reports {

// Holds the context and the options by reference, so both must outlive the ReportCopyFiles that
// owns this State.
struct ReportCopyFiles::State {
    State(core::Context& c, const ReportOptions& o) : cx(c), options(o) {}
    core::Context& cx;
    const ReportOptions& options;
    std::optional<ports::WholeFile> csvFile;
    std::optional<ui::ColumnarCsv> csv;
    std::optional<ports::WholeFile> copyFile;
    std::optional<ui::ColumnarCsv> copy;
    std::optional<ui::ColumnarXlsx> book;
    // True when book writes xlsxCopy rather than xlsxPath; forPreview and commit each commit only
    // the workbook that belongs to them.
    bool bookForPreview = false;

    void tell(const char* text) { cx.ui.message(kReportTitle, text, ports::MsgKind::Info); }
};

ReportCopyFiles::ReportCopyFiles(core::Context& cx, const ReportOptions& options)
    : s_(std::make_unique<State>(cx, options)) {}

ReportCopyFiles::~ReportCopyFiles() = default;

bool ReportCopyFiles::open(const std::vector<ui::ReportColumn>& columns, std::vector<std::string> groupLevels) {
    const ReportOptions& o = s_->options;
    if (!o.csvPath.empty()) {
        s_->csvFile.emplace(ports::resolvePath(o.csvPath));
        if (s_->csvFile->failed()) {
            s_->tell(kCsvNotWritten);
            return false;
        }
        s_->csv.emplace(s_->csvFile->stream(), columns, groupLevels);
        s_->csv->header();
    }
    // The workbook asked for, or the preview's copy of it.
    s_->bookForPreview = o.xlsxPath.empty();
    // Example: xlsxPath "" and xlsxCopy "prev.xlsx" make book write prev.xlsx for the preview, and
    // a failure to begin it drops the workbook without a message.
    const std::string& bookPath = s_->bookForPreview ? o.xlsxCopy : o.xlsxPath;
    if (!bookPath.empty()) {
        s_->book.emplace(ports::resolvePath(bookPath), columns, groupLevels);
        if (s_->book->failed() && s_->bookForPreview) {
            s_->book.reset();  // the preview offers no workbook
        } else if (s_->book->failed()) {
            s_->tell(kXlsxNotWritten);
            return false;
        }
    }
    if (!o.csvCopy.empty()) {
        s_->copyFile.emplace(ports::resolvePath(o.csvCopy));
        if (s_->copyFile->failed()) {
            s_->copyFile.reset();  // the preview offers no CSV copy
        } else {
            // groupLevels is moved only here, after csv and book have taken their own copies of
            // it.
            s_->copy.emplace(s_->copyFile->stream(), columns, std::move(groupLevels));
            s_->copy->header();
        }
    }
    return true;
}

bool ReportCopyFiles::any() const { return s_->csv || s_->copy || s_->book; }

void ReportCopyFiles::line(const ui::ReportLine& line) {
    if (s_->csv) s_->csv->line(line);
    if (s_->copy) s_->copy->line(line);
    if (s_->book) s_->book->line(line);
}

void ReportCopyFiles::forPreview() {
    // A preview copy that cannot be committed loses its writer; the requested CSV and workbook are
    // left for commit.
    if (s_->copyFile && !s_->copyFile->commit()) s_->copy.reset();
    if (s_->book && s_->bookForPreview && !s_->book->commit()) s_->book.reset();
}

bool ReportCopyFiles::commit() {
    if (s_->csvFile && !s_->csvFile->commit()) {
        s_->tell(kCsvNotWritten);
        return false;
    }
    if (s_->book && !s_->bookForPreview && !s_->book->commit()) {
        s_->tell(kXlsxNotWritten);
        return false;
    }
    return true;
}

}  // namespace reports
