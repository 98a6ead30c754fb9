/*
 * Opens a serial port by name from device settings rebuilt from the variables on each call; it
 * returns null while cx_ is null.
 */
#include "shell/SitePorts.h"

#include "scale/ScaleSettings.h"
#include "scale/SystemPortFactory.h"

namespace shell {

std::unique_ptr<scale::SerialPort> SitePorts::open(std::string_view name, int rxQueue, int txQueue) {
    if (!cx_) return nullptr;
    auto settings =
        scale::ScaleSettings::fromVariables([this](std::string_view v) { return cx_->variableText(v); });
    return scale::SystemPortFactory(settings.devices).open(name, rxQueue, txQueue);
}

}  // namespace shell
