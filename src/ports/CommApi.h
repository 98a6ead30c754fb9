#pragma once
// The port procedures the rest of the system calls, by their system names: open, line
// parameters, error flags, read, write and close of a port, and DELAY. The scale's reading
// slots and the link's modem both go through them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/CommDcb.h"
#include "ports/SerialPort.h"

namespace ports {

using PortHandle = std::unique_ptr<SerialPort>;

// Opens a port by name ("COM1".."COM4"); nullptr when it cannot be opened.
PortHandle OPENCOMM(PortFactory& factory, std::string_view name, int rxQueue = 1024, int txQueue = 128);
// Builds the control block from a definition such as "COM1:9600,E,7,1"; false (and the
// block left as it was) when the text is not valid.
bool BUILDCOMMDCB(std::string_view definition, CommDcb& dcb);
// Applies a control block; true on success.
bool SETCOMMSTATE(SerialPort* port, const CommDcb& dcb);
// Reads and clears the port's error flags (0 = none); fills `status` when given. A port
// that is not open reports an I/O error.
std::uint32_t GETCOMMERROR(SerialPort* port, CommStatus* status = nullptr);
// Moves up to buffer.size() received bytes to the start of `buffer`; returns their count,
// 0 when nothing waits (the buffer is then unchanged). Never waits.
std::size_t READCOMM(SerialPort* port, std::string& buffer);
// Writes all of `text` and waits until it has been sent; the number of bytes written.
std::size_t WRITECOMM(SerialPort* port, std::string_view text);
// Stops the reader thread and closes the port; true.
bool CLOSECOMM(PortHandle& port);

// Waits, without yielding, until `seconds` have passed.
void DELAY(Clock& clock, double seconds);

// "COM" + the port number.
std::string comName(int port);

}  // namespace ports
