#pragma once
// The per-transaction export after a saved weighing (FILEEXP). The export belongs to the
// file-maintenance subsystem, above this one: the program installs it here at start, and
// the weighing save calls it at the point where the export belongs.
#include <functional>

#include "core/Context.h"

namespace weighing {

using Exporter = std::function<void(core::Context&)>;

// The export the saves run (none until one is installed).
void installExporter(Exporter exporter);

// Runs the export of the current WDATA record. A failure of the export is shown and goes
// no further: the weighing it follows is saved and goes on.
void exportTransaction(core::Context& cx);

}  // namespace weighing
