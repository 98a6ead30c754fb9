#pragma once
// The printer setup dialog for PRNSET: the printer dialog over the run's default printer
// (or the one chosen before); what is chosen there (printer, paper, orientation) is kept
// in the run's printer choices for the jobs that follow.
#include <QPointer>
#include <QWidget>

#include "ticket/PrnSet.h"
#include "ui/PrinterChoice.h"

namespace ticket {

class QtPrinterSetup final : public PrinterSetupDialog {
public:
    QtPrinterSetup(ui::PrinterChoices& choices, QWidget* parent) : choices_(choices), parent_(parent) {}
    bool setup(const std::string& jobName) override;

private:
    ui::PrinterChoices& choices_;
    QPointer<QWidget> parent_;
};

}  // namespace ticket
