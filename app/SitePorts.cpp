/*
 * Opens a named serial port with the device map re-read from the site's variables on every open;
 * before attach, none opens.
 */
#include "app/SitePorts.h"

#include "platform/SystemPortFactory.h"
#include "scale/ScaleSettings.h"

namespace app {

std::unique_ptr<ports::SerialPort> SitePorts::open(std::string_view name, int rxQueue, int txQueue) {
    if (!cx_) return nullptr;
    auto settings = scale::ScaleSettings::fromVariables([this](std::string_view v) { return cx_->variableText(v); });
    return platform::SystemPortFactory(settings.devices).open(name, rxQueue, txQueue);
}

}  // namespace app
