/*
 * Gives the system-named port procedures thin bodies over a PortFactory and SerialPort, turning a
 * missing port into a harmless result, and waits out DELAY on the clock's monotonic time.
 */
#include "ports/CommApi.h"

#include <algorithm>

#include <chrono>

namespace ports {

std::string comName(int port) { return "COM" + std::to_string(port); }

PortHandle OPENCOMM(PortFactory& factory, std::string_view name, int rxQueue, int txQueue) {
    return factory.open(name, rxQueue, txQueue);
}

bool BUILDCOMMDCB(std::string_view definition, CommDcb& dcb) {
    auto parsed = parseModeDefinition(definition);
    if (!parsed) return false;
    dcb = *parsed;
    return true;
}

// A null port, or a block that isApplicable refuses, never reaches applyState.
bool SETCOMMSTATE(SerialPort* port, const CommDcb& dcb) { return port && isApplicable(dcb) && port->applyState(dcb); }

std::uint32_t GETCOMMERROR(SerialPort* port, CommStatus* status) {
    if (!port) {
        if (status) *status = {};
        return kCeIoe;
    }
    return port->takeErrors(status);
}

std::size_t READCOMM(SerialPort* port, std::string& buffer) {
    // An empty buffer returns 0 without asking the port.
    if (!port || buffer.empty()) return 0;
    return port->read(buffer.data(), buffer.size());
}

std::size_t WRITECOMM(SerialPort* port, std::string_view text) { return port ? port->write(text) : 0; }

bool CLOSECOMM(PortHandle& port) {
    port.reset();
    return true;
}

void DELAY(Clock& clock, double seconds) {
    const auto start = clock.monotonic();
    const auto span = std::chrono::duration<double>(seconds);
    while (clock.monotonic() - start < span) {
        // Sleeps what remains, at least 1 ms so a sub-millisecond remainder still advances; a
        // ManualClock's sleep moves monotonic(), so tests finish without waiting.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(span - (clock.monotonic() - start));
        clock.sleepMs(static_cast<int>(std::max<long long>(1, left.count())));
    }
}

}  // namespace ports
