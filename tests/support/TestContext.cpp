/*
 * Builds a test context from core's builder over the recording ports. SiteContext adds a TRUCK.INI
 * that points every path at its own folder, reads it as at start-up, and can create the empty site
 * tables.
 */
#include "TestContext.h"

#include <filesystem>

#include "core/ContextBuilder.h"
#include "core/Startup.h"
#include "ports/Profile.h"
#include "store/Schemas.h"

namespace testsupport {

namespace {

core::ContextSetup setupFor(const std::string& config) {
    core::ContextSetup s;
    s.config = config;
    s.errorSystem = false;  // tests see the runtime's own errors
    return s;
}

}  // namespace

TestContext::TestContext(const std::string& config)
    : owned_(core::makeContext(core::Ports{ui, clock, sound, serial, launcher}, setupFor(config))), cx(*owned_) {
    // A fixed day and 08:00 give time-stamped results the same values on every run.
    clock.t.jdn = 2460311;  // 1 January 2024
    clock.t.secondsOfDay = 8 * 3600;
}

SiteContext::SiteContext(bool tables) : dir("ts-site") {
    ini = dir.file("TRUCK.INI");
    ports::Profile p(ini);
    p.writeString("Path", "Table", folder());
    p.writeString("Path", "Exe", folder());
    p.writeString("Path", "Work", folder() + "WORK/");
    // The profile only names the Work folder, so it is created here.
    std::filesystem::create_directories(folder() + "WORK");
    reread();
    if (tables)
        for (const auto& s : store::siteSchemas()) store::createTable(s, folder());
}

void SiteContext::reread() { core::readConfiguration(cx, ini, nullptr); }

}  // namespace testsupport
