/*
 * Opens a port of the site link: a name whose device begins with the listen scheme becomes a
 * ListenPort, and the workstation's factory opens every other name as given.
 */
#include "link/LinkPorts.h"

#include "platform/ListenPort.h"
#include "xbase/Text.h"

namespace datalink {

// Only four-letter "COM1" to "COM4" (the letters in any case) are looked up, trimmed; "COM5" or
// "LPT1" stay themselves.
std::string LinkPorts::deviceOf(std::string_view name) const {
    if (name.size() == 4 && xbase::upperAscii(name.substr(0, 3)) == "COM" && name[3] >= '1' && name[3] <= '4')
        return std::string(xbase::trimBlanks(variables_("CPORTDEV" + std::string(1, name[3]))));
    return std::string(name);
}

std::unique_ptr<ports::SerialPort> LinkPorts::open(std::string_view name, int rxQueue, int txQueue) {
    const std::string device = deviceOf(name);
    if (device.rfind(platform::kListenScheme, 0) == 0) return platform::ListenPort::open(device);
    return station_.open(name, rxQueue, txQueue);
}

}  // namespace datalink
