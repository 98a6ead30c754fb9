/*
 * Thin wrappers build a Qt dialog on the stack and hand it to FONTSEL or PRNSET; the dialog lives
 * only for that call.
 */
#include "ticket/PrintingCommands.h"

#include "ticket/FontSel.h"
#include "ticket/PrnSet.h"
#include "ticket/QtFontDialog.h"
#include "ticket/QtPrinterSetup.h"

namespace ticket {

void runFontSelection(core::Context& cx, int slot, QWidget* parent) {
    QtFontDialog dialog(parent);
    FONTSEL(cx, slot, dialog);
}

void runPrinterSetup(core::Context& cx, ui::PrinterChoices& choices, QWidget* parent) {
    QtPrinterSetup dialog(choices, parent);
    PRNSET(cx, dialog);
}

}  // namespace ticket
