#pragma once
// The recording station: a process context over recording ports, for the tests of any
// subsystem and for the benchmarks and fuzzers: what was shown to the operator, what was
// played and what was launched is kept; the clock is set by hand. The context comes from
// core's one builder, as the program's does. SiteContext adds a temporary site folder
// with its TRUCK.INI read as at start-up.
#include <memory>
#include <string>

#include "TempDir.h"
#include "core/Context.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"

namespace testsupport {

struct TestPorts {
    ports::RecordingUi ui;
    ports::ManualClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory serial;
    ports::RecordingLauncher launcher;
};

class TestContext : public TestPorts {
public:
    // With `config`, that TRUCK.INI is read as at start-up.
    explicit TestContext(const std::string& config = {});

private:
    std::unique_ptr<core::Context> owned_;

public:
    core::Context& cx;
};

class SiteContext : public TestContext {
public:
    // A site folder with a TRUCK.INI whose paths point at it (Table, Exe and Work), read
    // as at start-up. With `tables` every table of a site is created (empty) as well.
    explicit SiteContext(bool tables = false);
    TempDir dir;
    std::string ini;  // dir/TRUCK.INI
    // The folder with a trailing slash, as CDRV1 holds it.
    std::string folder() const { return dir.path() + "/"; }
    // Reads TRUCK.INI again as at start-up (after a test changed it).
    void reread();
};

}  // namespace testsupport
