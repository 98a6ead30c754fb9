#pragma once
// Reading TRUCK.INI at start-up: every key in the fixed order, with its default when
// absent. The keys the file lacks are written with their defaults, all in one write of
// the file (so a first start creates a complete file, in reading order); a key the file
// has is never rewritten, and a start that finds every key writes nothing. A file that
// cannot be written leaves the run on what could be read (defaults for the rest).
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

// What the operator is told when a write of the settings file failed with `error`.
std::string cannotWriteText(const std::string& path, int error);

}  // namespace core
