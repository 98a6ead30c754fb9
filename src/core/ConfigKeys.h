#pragma once
// Every key of TRUCK.INI in the order the program reads it at start-up, with its default
// and the working variable it fills. The order matters: a first start writes the keys
// back in this order, so a new site's file lists them this way.
#include <string_view>
#include <vector>

namespace core {

struct ConfigKey {
    std::string_view section;
    std::string_view key;
    std::string_view def;
    std::string_view variable;
};

const std::vector<ConfigKey>& configKeys();

// The key that fills `variable`, or nullptr (the settings editor and the font dialog
// write a variable back through it).
const ConfigKey* configKeyOf(std::string_view variable);

}  // namespace core
