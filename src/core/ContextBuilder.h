#pragma once
// The one way a process context comes to be: "a context for this site on these ports".
// The program, its command-line actions, the headless station, the benchmarks, the
// fuzzers and the test support all make their context here, so that a site is read the
// same way everywhere.
#include <functional>
#include <memory>
#include <string>

#include "core/Context.h"
#include "core/Startup.h"

namespace core {

struct ContextSetup {
    // The TRUCK.INI read as at start-up (with its defaults written back); "" reads none
    // and leaves the working variables unmade.
    std::string config;
    // The output reset of the start-up read; none in tools and tests.
    ResetOutputs resetOutputs;
    // Installs the error handler's quiet cases in the runtime (ERRORSYS), as the program
    // and its command-line actions run.
    bool errorSystem = true;
    // Called once the context exists and before the read, for ports that read the
    // working variables (the site's serial ports).
    std::function<void(Context&)> attach;
};

// A context over `ports`, which must outlive it. Throws what the read throws.
std::unique_ptr<Context> makeContext(const Ports& ports, const ContextSetup& setup = {});

}  // namespace core
