/*
 * Wraps the port layer under the system's procedure names and builds two higher steps from them.
 * COPEN opens one port for reading and keeps it in a ReadingSlot with that port's frame layout.
 * SCOMM opens a port only long enough to send one line. Both read the port's setting string from
 * ScaleSettings by number, 1 to 4, and apply its line parameters through BUILDCOMMDCB and
 * SETCOMMSTATE.
 */
#include "scale/CommApi.h"

#include <chrono>

namespace scale {

std::string comName(int port) { return "COM" + std::to_string(port); }

PortHandle OPENCOMM(ports::PortFactory& factory, std::string_view name, int rxQueue, int txQueue) {
    return factory.open(name, rxQueue, txQueue);
}

bool BUILDCOMMDCB(std::string_view definition, ports::CommDcb& dcb) {
    auto parsed = ports::parseModeDefinition(definition);
    if (!parsed) return false;
    dcb = *parsed;
    return true;
}

bool SETCOMMSTATE(ports::SerialPort* port, const ports::CommDcb& dcb) {
    return port && ports::isApplicable(dcb) && port->applyState(dcb);
}

std::uint32_t GETCOMMERROR(ports::SerialPort* port, ports::CommStatus* status) {
    if (!port) {
        if (status) *status = {};
        return ports::kCeIoe;
    }
    return port->takeErrors(status);
}

std::size_t READCOMM(ports::SerialPort* port, std::string& buffer) {
    if (!port || buffer.empty()) return 0;
    return port->read(buffer.data(), buffer.size());
}

std::size_t WRITECOMM(ports::SerialPort* port, std::string_view text) { return port ? port->write(text) : 0; }

bool CLOSECOMM(PortHandle& port) {
    port.reset();
    return true;
}

void DELAY(ports::Clock& clock, double seconds) {
    const auto start = clock.monotonic();
    const auto span = std::chrono::duration<double>(seconds);
    // Sleeps the time still left, at least 1 ms, then checks the monotonic clock again, so an
    // early wakeup sleeps again; a half-second wait is one 500 ms sleep when the clock sleeps
    // exactly.
    while (clock.monotonic() - start < span) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(span - (clock.monotonic() - start));
        clock.sleepMs(static_cast<int>(std::max<long long>(1, left.count())));
    }
}

bool COPEN(ports::PortFactory& factory, const ScaleSettings& settings, int port, ReadingSlot& slot) {
    // Cleared first, so every early return leaves it false.
    slot.LOPEN = false;
    if (port < 1 || port > 4) return false;
    const PortSetting ps = PortSetting::parse(settings.portSettings[port - 1]);
    // The frame layout is stored even when the port later fails to open.
    slot.NCHR_C = ps.startChar;
    slot.NCHR_S = ps.headerLen;
    slot.NCHR_W = ps.weightLen;
    slot.NCOMM = OPENCOMM(factory, comName(port), 1024, 1024);
    // The error flags are read after each step only to clear them; unlike in SCOMM, the results
    // are ignored here.
    GETCOMMERROR(slot.NCOMM.get());
    ports::CommDcb dcb;
    bool ok = slot.NCOMM && BUILDCOMMDCB(comName(port) + ":" + ps.lineParams, dcb);
    GETCOMMERROR(slot.NCOMM.get());
    ok = ok && SETCOMMSTATE(slot.NCOMM.get(), dcb);
    GETCOMMERROR(slot.NCOMM.get());
    if (!ok) {
        CLOSECOMM(slot.NCOMM);
        return false;
    }
    slot.LOPEN = true;
    return true;
}

void SCOMM(ports::PortFactory& factory, const ScaleSettings& settings, ports::Clock& clock, int port,
           std::string_view text) {
    if (port < 1 || port > 4) return;
    const PortSetting ps = PortSetting::parse(settings.portSettings[port - 1]);
    const auto start = clock.monotonic();
    bool written = false;
    while (!written && clock.monotonic() - start < std::chrono::seconds(5)) {
        PortHandle p = OPENCOMM(factory, comName(port), 1024, 1024);
        if (p && GETCOMMERROR(p.get()) == 0) {
            ports::CommDcb dcb;
            bool ok = BUILDCOMMDCB(comName(port) + ":" + ps.lineParams, dcb);
            // Each step also needs the error flags to read zero; any flag counts as a failed try,
            // and the port is closed and reopened on the next pass.
            if (ok && GETCOMMERROR(p.get()) == 0 && SETCOMMSTATE(p.get(), dcb) && GETCOMMERROR(p.get()) == 0) {
                WRITECOMM(p.get(), std::string(text) + "\r\n");
                written = true;
                // Waits with the port still open, before CLOSECOMM below.
                DELAY(clock, 0.5);
            }
        }
        CLOSECOMM(p);
        // A port that is busy or missing is tried again after a short pause, not in a
        // tight loop.
        if (!written) clock.sleepMs(100);
    }
}

FrameFormat frameFormatOf(const ReadingSlot& slot, const ScaleSettings& settings) {
    return FrameFormat{slot.NCHR_C,     slot.NCHR_S, slot.NCHR_W, settings.statusPos, signMode(settings.minus),
                       settings.signBit};
}

}  // namespace scale
