#pragma once
// The print preview of the weighing report: the pages as the printer will print them and,
// for a columnar report, an EXPORT CSV action on the tool bar that saves the report's CSV
// copy (one row per printed line, for spreadsheets) where the operator chooses.
#include <QPrintPreviewDialog>
#include <functional>
#include <string>

#include "ports/Ui.h"

class QAction;

namespace reports {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // `csv` is the report's CSV copy, nullptr when it has none (a page-layout report); it
    // must outlive the preview.
    ReportPreview(QPrinter* printer, const std::string* csv, ports::Ui& ui, QWidget* parent = nullptr);

    // Asks where the copy goes; "" when the operator cancelled. A file dialog offering
    // `suggestedName` unless replaced (tests).
    std::function<QString()> chooseFile;
    QString suggestedName = "report.csv";

    // The tool bar's EXPORT CSV action, nullptr without a copy.
    QAction* exportAction() const { return export_; }
    // Saves the copy where chooseFile says; false when cancelled or not written (the
    // operator has been told).
    bool exportCsv();

private:
    const std::string* csv_;
    ports::Ui& ui_;
    QAction* export_ = nullptr;
};

}  // namespace reports
