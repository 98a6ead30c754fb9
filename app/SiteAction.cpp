#include "app/SiteAction.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/ConsoleUi.h"
#include "app/SitePorts.h"
#include "core/ContextBuilder.h"
#include "core/ExitCodes.h"
#include "core/Login.h"
#include "core/SiteLocks.h"
#include "store/StoreError.h"
#include "ui/ProcessLauncher.h"
#include "xbase/Cp874.h"

namespace app {

namespace {

// A lock another station has held past the wait, or a file it holds that cannot be shared.
bool heldElsewhere(const xbase::Error& e) {
    return e.subCode == store::EDBF_LOCKBUSY || (e.genCode == xbase::EG_OPEN && e.osCode == store::kSharingViolation);
}

// After a failure has been told: what the action left open is closed, and a second error
// of the same cause (the disk still full) adds nothing and must not end the program.
void closeAfterFailure(core::Context* cx) noexcept {
    if (!cx) return;
    try {
        cx->areas().closeAll();
    } catch (...) {}
}

}  // namespace

int runOnSite(const CommandLine& line, const std::function<int(core::Context&)>& action) {
    ConsoleUi ui;
    return runOnSite(line, ui, action);
}

int runOnSite(const CommandLine& line, ports::Ui& ui, const std::function<int(core::Context&)>& action) {
    ports::SystemClock clock;
    ports::SilentSound sound;
    SitePorts serial;
    ui::ProcessLauncher launcher(ui);
    std::unique_ptr<core::Context> cx;
    try {
        std::optional<std::string_view> argument;
        if (!line.config.empty()) argument = line.config;
        core::ContextSetup setup;
        setup.config = core::configPath(argument);
        setup.attach = [&serial](core::Context& c) { serial.attach(c); };
        cx = core::makeContext(core::Ports{ui, clock, sound, serial, launcher}, setup);
        if (!core::missingSite(*cx)) {
            if (std::optional<std::string> refusal = core::siteLockRefusal(*cx)) {
                std::fprintf(stderr, "truckscale: %s\n", refusal->c_str());
                cx->areas().closeAll();
                return core::kExitFailed;
            }
        }
        const int rc = action(*cx);
        // What the action left open is written out here, where a failure is still told.
        cx->areas().closeAll();
        // An action that gave up on a table another station holds: busy, not failed.
        return rc == core::kExitFailed && cx->areas().lastUseHeldElsewhere() ? core::kExitBusy : rc;
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(xbase::placedMessage(e)).c_str());
        closeAfterFailure(cx.get());
        return heldElsewhere(e) ? core::kExitBusy : core::kExitFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
    }
    closeAfterFailure(cx.get());
    return core::kExitFailed;
}

}  // namespace app
