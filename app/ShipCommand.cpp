/*
 * Ships the site to the head office. runOnSite opens the site, and the user must log in and hold
 * the index right. The [HeadOffice] settings are read from the same INI path that runOnSite
 * resolves. A headoffice::Shipper is then built over the site's table folders and open areas. With
 * --once it ships what is there and reports a count; otherwise it runs until SIGINT or SIGTERM
 * sets gStop.
 */
#include "app/ShipCommand.h"

#include <signal.h>

#include <atomic>
#include <cstdio>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "headoffice/Shipper.h"

namespace app {

namespace {

// Written only by the signal handler and polled by shipper.run; being atomic, the write is seen
// across the handler boundary.
std::atomic<bool> gStop{false};

void onStop(int) { gStop = true; }

// Installed only for the continuous run, so --once keeps the default signal behaviour; sa_flags
// stays zero from the value-initialisation.
void catchStops() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int shipCommand(const CommandLine& line) {
    std::optional<std::string_view> argument;
    if (!line.config.empty()) argument = line.config;
    const std::string ini = core::configPath(argument);
    return runOnSite(line, [&](core::Context& cx) {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightIndex)) return core::kExitFailed;
        std::string error;
        const std::optional<headoffice::HeadOfficeConfig> config = headoffice::readHeadOfficeConfig(ini, error);
        if (!config) {
            std::fprintf(stderr, "truckscale: %s\n", error.c_str());
            return core::kExitFailed;
        }
        headoffice::Shipper shipper(
            config->site, config->database, [&cx](const store::TableSchema& t) { return cx.text(t.folder) + t.name; },
            cx.areas());
        if (line.has("--once")) {
            shipper.onNote = [](const std::string& s) { std::fprintf(stderr, "truckscale: %s\n", s.c_str()); };
            std::string message;
            const int rc = shipper.once(message);
            // The count is printed even when the pass failed, with the reason following on stderr.
            std::printf("shipped %zu\n", shipper.shippedTotal);
            if (rc != 0) std::fprintf(stderr, "truckscale: %s\n", message.c_str());
            return rc == 0 ? core::kExitDone : core::kExitFailed;
        }
        // Each note is flushed at once so a pipe or log follows the running shipper line by line.
        shipper.onNote = [](const std::string& s) {
            std::printf("%s\n", s.c_str());
            std::fflush(stdout);
        };
        catchStops();
        std::printf("shipping to the head office as site %s\n", config->site.c_str());
        std::fflush(stdout);
        shipper.run(gStop);
        return core::kExitDone;
    });
}

}  // namespace app
