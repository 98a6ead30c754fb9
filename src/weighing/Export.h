#pragma once
// The per-transaction export after a saved weighing (FILEEXP). The export itself comes
// with the file-maintenance subsystem; until it is installed here this does nothing, and
// the weighing save calls it at the point where the export belongs.
#include "core/Context.h"

namespace weighing {

// Runs the export of the current WDATA record. Does nothing yet.
void exportTransaction(core::Context& cx);

}  // namespace weighing
