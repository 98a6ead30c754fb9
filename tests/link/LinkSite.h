#pragma once
// A site of its own for the tests that run a host and a caller at once, each on its own
// thread with its own process context: a temporary folder with every table, TRUCK.INI
// read as at start-up, recording ports for the operator, and a clock that runs faster
// than real time so that the link's waits of whole seconds take a tenth of them.
#include <chrono>
#include <memory>
#include <string>

#include "TempDir.h"
#include "core/Context.h"
#include "platform/FdPort.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"

namespace linktest {

// Real time, `factor` times faster: waits keep their proportions, time-outs included.
class FastClock final : public ports::Clock {
public:
    explicit FastClock(double factor = 10) : factor_(factor) {}
    ports::LocalTime now() override;
    std::chrono::steady_clock::time_point monotonic() override;
    void sleepMs(int ms) override;

private:
    double factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class LinkSite {
public:
    // A site over `clock` (not owned).
    explicit LinkSite(ports::Clock& clock);
    testsupport::TempDir dir{"ts-link"};
    ports::RecordingUi ui;
    ports::RecordingSound sound;
    ports::MemoryPortFactory noPorts;  // the sessions are given their ports
    ports::RecordingLauncher launcher;
    core::Context cx;
};

// A port on the master side of a pseudo-terminal the test made (the other side is a
// device the code under test opens by its path).
class MasterPort final : public platform::FdPort {
public:
    static std::unique_ptr<ports::SerialPort> open(int masterFd);
    bool applyState(const ports::CommDcb&) override { return true; }

private:
    explicit MasterPort(int fd);
};

// Every port name leads to the master side of one pseudo-terminal.
class MasterPortFactory final : public ports::PortFactory {
public:
    explicit MasterPortFactory(int masterFd) : fd_(masterFd) {}
    std::unique_ptr<ports::SerialPort> open(std::string_view, int, int) override { return MasterPort::open(fd_); }

private:
    int fd_;
};

}  // namespace linktest
