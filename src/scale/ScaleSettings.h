#pragma once
// The settings the scale link works from, filled from the working variables (the texts
// read from TRUCK.INI at start-up) through a lookup, so the logic never reads the INI
// file or the variable table itself. The start-up conversions that concern these values
// are applied here; they give the same result when applied twice.
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace scale {

// The scale number (CNOFSCALE) of a weight read as the sum of two scales ("+" and two
// ports in the default scale code); 1..4 name one scale by its port.
inline constexpr int kTwoScalesAdded = 9;

// The text of a working variable by name ("" when it has none).
using VariableLookup = std::function<std::string(std::string_view variableName)>;

// Settings of the weight reading.
struct ScaleSettings {
    std::array<std::string, 4> portSettings;  // CCPORT1..CCPORT4, setting string per port
    std::array<std::string, 4> devices;       // CPORTDEV1..CPORTDEV4: device or tcp://host:port
    std::string defaultScale = "112";         // CCPORT, normalised
    int stable = 3;                           // CSTABLE: repeats that make a weight stable, >= 2
    bool zeroFirst = false;                   // CZEROW "1": a stable zero must come first
    bool operatorAccepts = false;             // CWREAD "2": only ACCEPT takes the weight
    std::string minus = "0";                  // CMINUS: how the sign is found
    int statusPos = 3;                        // CTLDST: position of the status character
    int signBit = 7;                          // SIGNBIT: bit text position of the sign
    int timerMs = 300;                        // NINTERV: reading interval, milliseconds
    bool cancelButton = false;                // LRW_EXIT "1": the dialog has CANCEL

    ScaleSettings();
    static ScaleSettings fromVariables(const VariableLookup& lookup);
};

// Settings of the output controller.
struct OutputSettings {
    int ioPort = 0;                                 // CIOADDR: the controller's port, 0 for none
    std::array<int, 6> patterns{1, 1, 1, 1, 1, 1};  // CIOADD1..CIOADD6 ("Out#1".."Out#6")
    int idlePattern = 0;                            // CIOADDI ("Reset")

    static OutputSettings fromVariables(const VariableLookup& lookup);
};

// The system's non-exact text comparison: `text` begins with `prefix`.
inline bool textEquals(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace scale
