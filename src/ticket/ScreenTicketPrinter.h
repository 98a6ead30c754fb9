#pragma once
// The weighing screen's ticket picture: a left click prints the shown transaction's
// ticket in its first format, a right click in the "X" format, through PROPRN on the
// machine's printers (straight or through the preview, as CPRINTER says; through the
// preview when no printer is named TICKET).
#include <QPointer>
#include <QWidget>

#include "core/Context.h"
#include "ui/PrinterChoice.h"
#include "ui/QtPrinting.h"
#include "weighing/WeighingPorts.h"

namespace ticket {

class ScreenTicketPrinter final : public weighing::TicketPrinter {
public:
    ScreenTicketPrinter(core::Context& cx, const ui::PrinterChoices* choices, QWidget* parent)
        : cx_(cx), printing_(cx.ui, choices, parent) {}
    void print(weighing::TicketFormat format) override;

private:
    core::Context& cx_;
    ui::QtPrinting printing_;
};

}  // namespace ticket
