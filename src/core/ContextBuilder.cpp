/*
 * Makes a context and prepares it in a fixed order: the quiet error cases first, then the attach
 * hook, then the TRUCK.INI read.
 */
#include "core/ContextBuilder.h"

#include "core/ErrorHandler.h"

namespace core {

std::unique_ptr<Context> makeContext(const Ports& ports, const ContextSetup& setup) {
    auto cx = std::make_unique<Context>(ports);
    if (setup.errorSystem) ERRORSYS(*cx);
    if (setup.attach) setup.attach(*cx);
    if (!setup.config.empty()) readConfiguration(*cx, setup.config, setup.resetOutputs);
    return cx;
}

}  // namespace core
