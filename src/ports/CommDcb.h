#pragma once
// The device control block: the line parameters of a serial port, built from the
// platform's mode syntax ("COM1:9600,E,7,1") and applied to an open port.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ports {

enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

struct CommDcb {
    std::uint32_t baud = 9600;
    char parity = 'N';  // N, E, O, M or S
    int dataBits = 8;   // 5 to 8
    StopBits stopBits = StopBits::One;
    bool xonXoff = false;  // software flow control (",x" or "xon=on")
    bool rtsCts = false;   // hardware flow control (",p" or "octs=on")

    bool operator==(const CommDcb&) const = default;
};

// Parses a definition text in the mode syntax: an optional device part ("COM" + digits +
// ":"), then either the positional form "baud,parity,data,stop[,x|p]" or the keyword form
// "baud=9600 parity=e data=7 stop=1 [xon=on|off] [octs=on|off] ...". Two-digit baud
// abbreviations (96 for 9600, 19 for 19200, ...) are expanded. nullopt when the text is
// not valid: a missing or non-numeric baud rate, a parity letter other than N E O M S,
// data bits outside 5 to 8, stop bits other than 1, 1.5 or 2, or anything left over.
std::optional<CommDcb> parseModeDefinition(std::string_view text);

// Whether a port can run with this block: a baud rate above 0, and stop bits the line can
// produce (1.5 only with 5 data bits, 2 not with 5 data bits).
bool isApplicable(const CommDcb& dcb);

}  // namespace ports
