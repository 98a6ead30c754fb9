#pragma once
// The report screens the main window runs: WEIGHING REPORT (the dialog REPORT), IN-PROCESS REPORT (INREPORT into
// the print preview, no dialog) and CODE REPORT (the dialog CODREPORT), both on the
// printer chosen by name (REPORT) with the run's printer setup; and the input box the
// weighing report dialog gives REPSTART2 for a format's INPUT lines.
#include <QWidget>
#include <functional>
#include <string>

#include "core/Context.h"
#include "ui/PrinterChoice.h"

namespace reports {

// WEIGHING REPORT: the dialog "  REPORT SECTION" (REPORT); its report goes into the print
// preview (which offers a columnar report's CSV copy) on the printer chosen by name
// (REPORT) with the run's printer setup. `printerSetup` is what its PRINTER button runs.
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
