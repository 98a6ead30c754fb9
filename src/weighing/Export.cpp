/*
 * Keeps the single installed export in a function-local static and runs it after a save. Any xbase
 * or standard exception it throws becomes a stop message, so the save that called it carries on.
 */
#include "weighing/Export.h"

#include <exception>

#include "xbase/Error.h"

namespace weighing {

namespace {
Exporter& installed() {
    static Exporter exporter;
    return exporter;
}
}  // namespace

void installExporter(Exporter exporter) { installed() = std::move(exporter); }

void exportTransaction(core::Context& cx) {
    // An empty std::function means nothing was installed; calling it would throw
    // bad_function_call.
    if (!installed()) return;
    try {
        installed()(cx);
    } catch (const xbase::Error& e) {
        cx.ui.message("  FILE EXPORT", xbase::placedMessage(e), ports::MsgKind::Stop);
    } catch (const std::exception& e) {
        cx.ui.message("  FILE EXPORT", e.what(), ports::MsgKind::Stop);
    }
}

}  // namespace weighing
