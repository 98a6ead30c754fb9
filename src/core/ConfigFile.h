#pragma once
// Reading TRUCK.INI at start-up: every key in the fixed order, with its default when
// absent; whenever the value obtained equals the default (absent, or present with the
// default), the default is written back, so a first start creates a complete file and a
// key that differs from its default is never rewritten. A file that cannot be written
// leaves the run on what could be read (defaults for the rest).
#include <string>
#include <utility>
#include <vector>

#include "ports/Profile.h"

namespace core {

struct ConfigValue {
    std::string variable;
    std::string text;
};

// The texts of every working variable of TRUCK.INI, in reading order.
std::vector<ConfigValue> readConfigFile(ports::Profile& profile);

}  // namespace core
