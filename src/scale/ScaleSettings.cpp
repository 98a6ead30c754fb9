#include "scale/ScaleSettings.h"

#include "core/Startup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "scale/PortSetting.h"

namespace scale {

namespace {

constexpr std::string_view kDefaultDevices[4] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};

int toInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= INT_MAX) return INT_MAX;
    if (v <= INT_MIN) return INT_MIN;
    return static_cast<int>(std::trunc(v));
}

int number(const VariableLookup& lookup, std::string_view name) { return toInt(textToNumber(lookup(name))); }

}  // namespace

ScaleSettings::ScaleSettings() {
    for (int i = 0; i < 4; ++i) {
        portSettings[i] = std::string(kDefaultPortSetting);
        devices[i] = std::string(kDefaultDevices[i]);
    }
}

ScaleSettings ScaleSettings::fromVariables(const VariableLookup& lookup) {
    ScaleSettings s;
    for (int i = 0; i < 4; ++i) {
        s.portSettings[i] = lookup("CCPORT" + std::to_string(i + 1));
        std::string dev = lookup("CPORTDEV" + std::to_string(i + 1));
        s.devices[i] = dev.empty() ? std::string(kDefaultDevices[i]) : dev;
    }
    s.defaultScale = core::normaliseDefaultScale(lookup("CCPORT"));
    // A weight must repeat at least twice to count as stable.
    s.stable = std::max(2, static_cast<int>(std::ceil(std::min(textToNumber(lookup("CSTABLE")), 1e9))));
    s.zeroFirst = textEquals(lookup("CZEROW"), "1");
    s.operatorAccepts = textEquals(lookup("CWREAD"), "2");
    s.minus = lookup("CMINUS");
    s.statusPos = number(lookup, "CTLDST");
    s.signBit = number(lookup, "SIGNBIT");
    // A timer of 0 or less would poll without pause (or never); 10 ms is the floor. A live
    // weight read less often than every 5 seconds is none (a typo of a few digits would
    // otherwise freeze the reading for days): 5 seconds is the ceiling.
    s.timerMs = std::clamp(number(lookup, "NINTERV"), 10, 5000);
    s.cancelButton = textEquals(lookup("LRW_EXIT"), "1");
    return s;
}

OutputSettings OutputSettings::fromVariables(const VariableLookup& lookup) {
    OutputSettings o;
    o.ioPort = number(lookup, "CIOADDR");
    for (int i = 0; i < 6; ++i) o.patterns[i] = number(lookup, "CIOADD" + std::to_string(i + 1));
    o.idlePattern = number(lookup, "CIOADDI");
    return o;
}

}  // namespace scale
