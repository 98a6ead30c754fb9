/*
 * Helpers both sides of the link share: the port name taken from TMPORT, opening with 1024-byte
 * queues at 9600,N,8,1, the open-error text, a case-blind search of modem replies, and the test
 * for a line that is gone.
 */
#include "link/ModemPort.h"

#include "xbase/Text.h"

namespace datalink {

std::string modemPortName(core::Context& cx) {
    return "COM" + std::string(xbase::trimBlanks(cx.variableText("TMPORT")));
}

ports::PortHandle openModemPort(ports::PortFactory& ports, const std::string& name) {
    ports::PortHandle port = ports::OPENCOMM(ports, name, 1024, 1024);
    if (!port) return nullptr;
    ports::GETCOMMERROR(port.get());
    ports::CommDcb dcb;
    // A port that opens but cannot be configured is closed, so a caller gets either a configured
    // port or nullptr.
    if (!ports::BUILDCOMMDCB(name + ":9600,N,8,1", dcb) || !ports::SETCOMMSTATE(port.get(), dcb)) {
        ports::CLOSECOMM(port);
        return nullptr;
    }
    ports::GETCOMMERROR(port.get());
    return port;
}

std::string openErrorText(std::string_view portName) { return "COM:" + std::string(portName) + " OPEN ERROR !"; }

// Only the text is upper-cased, so the words must already be upper case: "connect 9600" matches
// "CONNECT".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    const std::string upper = xbase::upperAscii(text);
    for (std::string_view w : words)
        if (upper.find(w) != std::string::npos) return true;
    return false;
}

bool lineGone(ports::SerialPort* port) { return (ports::GETCOMMERROR(port) & ports::kCeIoe) != 0; }

}  // namespace datalink
