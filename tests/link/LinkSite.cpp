/*
 * Provides a sped-up clock and a self-contained site for two-site link tests. FastClock multiplies
 * the steady time elapsed since its construction by its factor. now() reports a fixed day starting
 * at 08:00 plus that scaled time, and sleepMs divides real sleeps by the factor. LinkSite writes a
 * TRUCK.INI in its temporary folder that points every path there, reads it into the context and
 * creates every site table. MasterPort serves the master side of a pseudo-terminal through a
 * duplicated descriptor.
 */
#include "LinkSite.h"

#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/Startup.h"
#include "ports/Profile.h"
#include "store/Schemas.h"

namespace linktest {

ports::LocalTime FastClock::now() {
    ports::LocalTime t;
    t.jdn = 2460311;  // 1 January 2024
    // Scaled seconds since start: with factor 10, three real seconds give 08:00:30.
    t.secondsOfDay = 8 * 3600 + std::chrono::duration<double>(monotonic() - start_).count();
    return t;
}

std::chrono::steady_clock::time_point FastClock::monotonic() {
    auto real = std::chrono::steady_clock::now() - start_;
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(real * factor_);
}

void FastClock::sleepMs(int ms) {
    // Not below half a millisecond of real time, so polling loops stay cheap.
    auto real = std::chrono::microseconds(static_cast<long long>(ms * 1000 / factor_));
    std::this_thread::sleep_for(std::max(real, std::chrono::microseconds(500)));
}

// The members passed here are declared before cx, so they already exist when cx is built.
LinkSite::LinkSite(ports::Clock& clock) : cx(core::Ports{ui, clock, sound, noPorts, launcher}) {
    const std::string folder = dir.path() + "/";
    const std::string ini = dir.file("TRUCK.INI");
    ports::Profile p(ini);
    p.writeString("Path", "Table", folder);
    p.writeString("Path", "Exe", folder);
    p.writeString("Path", "Work", folder + "WORK/");
    std::filesystem::create_directories(folder + "WORK");
    // Read only after the INI has been written and WORK created, so the context picks up these
    // folders.
    core::readConfiguration(cx, ini, nullptr);
    for (const auto& s : store::siteSchemas()) store::createTable(s, folder);
}

MasterPort::MasterPort(int fd) : FdPort(fd, platform::PortLock()) {}

std::unique_ptr<ports::SerialPort> MasterPort::open(int masterFd) {
    // A duplicate gives the port a descriptor of its own, separate from the one the test holds.
    int fd = ::dup(masterFd);
    if (fd < 0) return nullptr;
    ::tcflush(fd, TCIFLUSH);  // as a device opened by path starts with nothing received
    std::unique_ptr<MasterPort> p(new MasterPort(fd));
    // If start fails, the port is destroyed here and the caller gets null.
    if (!p->start()) return nullptr;
    return p;
}

}  // namespace linktest
