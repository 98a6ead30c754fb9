#include "platform/SystemPortFactory.h"

#include "platform/ListenPort.h"

#include <cctype>

#include "platform/DevicePort.h"
#include "platform/TcpPort.h"

namespace platform {

std::string SystemPortFactory::deviceOf(std::string_view name) const {
    if (name.size() == 4 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(name[2])) == 'M' && name[3] >= '1' && name[3] <= '4')
        return devices_[name[3] - '1'];
    return std::string(name);
}

std::unique_ptr<ports::SerialPort> SystemPortFactory::open(std::string_view name, int, int) {
    std::string dev = deviceOf(name);
    if (dev.empty()) return nullptr;
    if (dev.rfind("tcp://", 0) == 0) return TcpPort::open(dev);
    if (dev.rfind(kListenScheme, 0) == 0) return ListenPort::open(dev);
    return DevicePort::open(dev);
}

}  // namespace platform
