#pragma once
// The ports of this workstation: "COM1".."COM4" lead to the devices configured for them
// ([Ports] of TRUCK.INI, /dev/ttyS0../dev/ttyS3 by default); a device written
// "tcp://host:port" is reached over the network, and one written "tcp-listen://address:port"
// waits there for a caller (a link host). Any other name is taken as a device path
// or network address itself.
#include <array>
#include <string>

#include "ports/SerialPort.h"

namespace platform {

class SystemPortFactory final : public ports::PortFactory {
public:
    explicit SystemPortFactory(std::array<std::string, 4> devices) : devices_(std::move(devices)) {}
    std::unique_ptr<ports::SerialPort> open(std::string_view name, int rxQueue, int txQueue) override;
    // Where a port name leads.
    std::string deviceOf(std::string_view name) const override;

private:
    std::array<std::string, 4> devices_;
};

}  // namespace platform
