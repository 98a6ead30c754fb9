#pragma once
// The port procedures the rest of the system calls, by their system names: open, line
// parameters, error flags, read, write and close of a port; COPEN for a reading slot,
// SCOMM for one line sent to a port, DELAY.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/CommDcb.h"
#include "ports/SerialPort.h"
#include "scale/Frame.h"
#include "scale/ScaleSettings.h"

namespace scale {

using PortHandle = std::unique_ptr<ports::SerialPort>;

// Opens a port by name ("COM1".."COM4"); nullptr when it cannot be opened.
PortHandle OPENCOMM(ports::PortFactory& factory, std::string_view name, int rxQueue = 1024, int txQueue = 128);
// Builds the control block from a definition such as "COM1:9600,E,7,1"; false (and the
// block left as it was) when the text is not valid.
bool BUILDCOMMDCB(std::string_view definition, ports::CommDcb& dcb);
// Applies a control block; true on success.
bool SETCOMMSTATE(ports::SerialPort* port, const ports::CommDcb& dcb);
// Reads and clears the port's error flags (0 = none); fills `status` when given. A port
// that is not open reports an I/O error.
std::uint32_t GETCOMMERROR(ports::SerialPort* port, ports::CommStatus* status = nullptr);
// Moves up to buffer.size() received bytes to the start of `buffer`; returns their count,
// 0 when nothing waits (the buffer is then unchanged). Never waits.
std::size_t READCOMM(ports::SerialPort* port, std::string& buffer);
// Writes all of `text` and waits until it has been sent; the number of bytes written.
std::size_t WRITECOMM(ports::SerialPort* port, std::string_view text);
// Stops the reader thread and closes the port; true.
bool CLOSECOMM(PortHandle& port);

// Waits, without yielding, until `seconds` have passed.
void DELAY(ports::Clock& clock, double seconds);

// A reading slot: the open port and the frame layout of its scale.
struct ReadingSlot {
    PortHandle NCOMM;
    bool LOPEN = false;
    int NCHR_C = 0;  // start character
    int NCHR_S = 0;  // header length
    int NCHR_W = 0;  // weight length
};

// The frame layout of an open slot's scale.
FrameFormat frameFormatOf(const ReadingSlot& slot, const ScaleSettings& settings);

// Opens port 1..4 into a slot with the line parameters and frame layout of that port's
// setting string; true once the port is open and configured. On failure the port is
// closed again and LOPEN stays false.
bool COPEN(ports::PortFactory& factory, const ScaleSettings& settings, int port, ReadingSlot& slot);

// Sends text + CR LF to port 1..4: tries for at most 5 seconds until one write has taken
// place, opening, configuring and closing the port on every try, and waits half a second
// after the write. Reports nothing. A port outside 1..4 (two scales added, none read) has
// no setting string: nothing is sent.
void SCOMM(ports::PortFactory& factory, const ScaleSettings& settings, ports::Clock& clock, int port,
           std::string_view text);

// "COM" + the port number.
std::string comName(int port);

}  // namespace scale
