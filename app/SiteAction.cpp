#include "app/SiteAction.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/ConsoleUi.h"
#include "app/SitePorts.h"
#include "core/ContextBuilder.h"
#include "core/Login.h"
#include "core/SiteLocks.h"
#include "ui/ProcessLauncher.h"
#include "xbase/Cp874.h"

namespace app {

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
                return 1;
            }
        }
        return action(*cx);
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(xbase::placedMessage(e)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
    }
    if (cx) cx->areas().closeAll();
    return 1;
}

}  // namespace app
