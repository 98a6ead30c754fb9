#pragma once
// The port both sides of the site link use: "COM" + the "Modem" digit of [Comm] (TMPORT),
// opened through the port layer and set to 9600 baud, no parity, 8 data bits, 1 stop
// bit.
#include <string>
#include <string_view>

#include "core/Context.h"
#include "ports/CommApi.h"

namespace datalink {

// "COM" + TMPORT ("COM2" by default).
std::string modemPortName(core::Context& cx);

// Opens and configures the port; nullptr when it cannot be opened or configured.
ports::PortHandle openModemPort(ports::PortFactory& ports, const std::string& name);

// "COM:" + the port name + " OPEN ERROR !".
std::string openErrorText(std::string_view portName);

// The text in upper case contains one of the words (ASCII letters only change case).
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words);

// The port reports that the line behind it is gone (a closed connection, a device that
// went away). Reading it clears the port's other error flags too.
bool lineGone(ports::SerialPort* port);

}  // namespace datalink
