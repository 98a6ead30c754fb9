#pragma once
// The main window's font and printer commands: "REPORT FONT#1".."#3" and "TICKET
// FONT#1".."#3" run FONTSEL on slots 1 to 6 (the window has tested right 13), "PRINTER"
// and the "PRINTER SETTING" button run PRNSET, keeping the choice in `choices` for the
// rest of the run.
#include <QWidget>

#include "core/Context.h"
#include "ui/PrinterChoice.h"

namespace ticket {

void runFontSelection(core::Context& cx, int slot, QWidget* parent);
void runPrinterSetup(core::Context& cx, ui::PrinterChoices& choices, QWidget* parent);

}  // namespace ticket
