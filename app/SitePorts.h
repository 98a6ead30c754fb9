#pragma once
// The serial ports of this workstation as the site's TRUCK.INI maps them: "COM1".."COM4"
// lead to the devices of CPORTDEV1..CPORTDEV4 as they stand when a port is opened, so a
// port set after start-up (the settings editor, the demo's virtual indicator) is used.
#include "core/Context.h"
#include "ports/SerialPort.h"

namespace app {

class SitePorts final : public ports::PortFactory {
public:
    void attach(core::Context& cx) { cx_ = &cx; }
    std::unique_ptr<ports::SerialPort> open(std::string_view name, int rxQueue, int txQueue) override;

private:
    core::Context* cx_ = nullptr;
};

}  // namespace app
