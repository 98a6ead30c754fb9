#pragma once
// The main window's font and printer commands: "REPORT FONT#1".."#3" and "TICKET
// FONT#1".."#3" run FONTSEL on slots 1 to 6 (the window has tested right 13), "PRINTER"
// and the "PRINTER SETTING" button run PRNSET, keeping the choice in `choices` for the
// rest of the run.
#include <QWidget>

#include "shell/MainSession.h"
#include "ui/PrinterChoice.h"

namespace ticket {

void installPrintingCommands(shell::MainSession& session, ui::PrinterChoices& choices, QWidget* parent);

}  // namespace ticket
