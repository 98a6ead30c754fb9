/*
 * Marks the PRNSET procedure, then returns the dialog's result.
 */
#include "ticket/PrnSet.h"

namespace ticket {

bool PRNSET(core::Context& cx, PrinterSetupDialog& dialog) {
    TS_PROCEDURE(cx.procedures(), "PRNSET");
    return dialog.setup(kSetupJobName);
}

}  // namespace ticket
