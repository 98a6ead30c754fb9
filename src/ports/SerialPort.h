#pragma once
// An open serial port as the system uses it: received bytes wait in a 2,048-byte ring
// filled by a reader thread, reads take from the ring and never wait, writes wait until
// the bytes are sent, error flags are read and cleared together. Ports are opened through
// a factory that maps the names "COM1".."COM4" to devices; the process context owns the
// factory and tests substitute it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ports/CommDcb.h"

namespace ports {

// Error flags of a port, as GETCOMMERROR returns them (0 = no error).
enum CommError : std::uint32_t {
    kCeRxOver = 0x0001,    // receive queue overflow in the driver
    kCeOverrun = 0x0002,   // character lost in the hardware
    kCeRxParity = 0x0004,  // parity error
    kCeFrame = 0x0008,     // framing error
    kCeBreak = 0x0010,     // break received
    kCeIoe = 0x0400,       // the device or the connection failed (gone, hung up, closed)
};

struct CommStatus {
    std::uint32_t bytesIn = 0;   // bytes waiting in the receive ring
    std::uint32_t bytesOut = 0;  // bytes waiting to be sent
};

class SerialPort {
public:
    virtual ~SerialPort() = default;  // stops the reader thread, then releases the device

    // Applies the line parameters; false when the port or the platform refuses them.
    virtual bool applyState(const CommDcb& dcb) = 0;
    // Moves up to `max` received bytes, oldest first, to `out`; 0 when none wait.
    virtual std::size_t read(char* out, std::size_t max) = 0;
    // Writes every byte and returns when they have been sent; the count written.
    virtual std::size_t write(std::string_view bytes) = 0;
    // Reads and clears the error flags.
    virtual std::uint32_t takeErrors(CommStatus* status) = 0;
    // A port that takes callers itself (a listening network port): ends the current
    // call, and names the caller's address ("" when the port knows none).
    virtual void hangUp() {}
    virtual std::string callerAddress() const { return {}; }
};

class PortFactory {
public:
    virtual ~PortFactory() = default;
    // Opens a port for reading and writing, exclusively; nullptr when it cannot be opened
    // (no such device, already open here or in another process, ...). The queue sizes
    // are the driver's and advisory.
    virtual std::unique_ptr<SerialPort> open(std::string_view name, int rxQueue, int txQueue) = 0;
    // The device behind a port name, for messages ("/dev/ttyS0"); "" when not known.
    virtual std::string deviceOf(std::string_view name) const {
        (void)name;
        return {};
    }
};

}  // namespace ports
