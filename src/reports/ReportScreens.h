#pragma once
// The report screens the main window runs: WEIGHING REPORT (the dialog REPORT), IN-PROCESS REPORT (INREPORT into
// the print preview, no dialog) and CODE REPORT (the dialog CODREPORT), both on the
// printer chosen by name (REPORT) with the run's printer setup; and the input box the
// weighing report dialog gives REPSTART2 for a format's INPUT lines.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "ui/PrinterChoice.h"

namespace ui {
class PrintPreview;
}

namespace reports {

// The name a report's copies are offered under: its code and its dates (day numbers, 0
// for none), "WDAILY_2024-03-01_2024-03-31", one date when both are the same day.
std::string reportFileName(std::string_view code, std::int32_t from, std::int32_t to);

// What the preview of a report offers besides the PDF file: the files of its CSV and
// workbook copies (none when "" or not there).
struct ReportCopies {
    std::string name;
    std::string csv, xlsx;
};
// EXPORT PDF, EXPORT CSV and EXPORT XLSX in the preview, under the copies' name; a copy
// that cannot be written is told to the operator.
void offerReportCopies(ui::PrintPreview& preview, ports::Ui& ui, const ReportCopies& copies);

// WEIGHING REPORT: the dialog "  REPORT SECTION" (REPORT); its report goes into the print
// preview (which offers the report as a PDF file and a columnar report's CSV and workbook
// copies) on the printer chosen by name (REPORT) with the run's printer setup. The dialog
// stays for the next report until CANCEL. `printerSetup` is what its PRINTER button runs.
void runWeighingReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                       const std::function<void(QWidget*)>& printerSetup);

void runInProcessReport(core::Context& cx, QWidget* parent, const ui::PrinterChoices* choices);

// `printerSetup` is what the dialog's PRINTER button runs (PRNSET).
void runCodeReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                   const std::function<void(QWidget*)>& printerSetup);

// ReportOptions::inputBox for a dialog: GETBOX over `parent`.
std::function<std::string(int, const std::string&, const std::string&, const std::string&)> screenInputBox(
    QWidget* parent);

}  // namespace reports
