#pragma once
// The site of a link test's worker process: the context of the site its TRUCK.INI names,
// read as at start-up, over recording ports and the system clock (the worker is given its
// link port, if any, by the test).
#include "core/Context.h"
#include "core/Startup.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"

namespace linktest {

struct WorkerSite {
    explicit WorkerSite(const char* ini) { core::readConfiguration(cx, ini, nullptr); }
    ports::RecordingUi ui;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory none;
    ports::RecordingLauncher launcher;
    core::Context cx{core::Ports{ui, clock, sound, none, launcher}};
};

}  // namespace linktest
