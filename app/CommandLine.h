#pragma once
// The program's command line, parsed once. `truckscale [CONFIG]` starts the program on a
// configuration file; an action option (`--new-site DIR`, `--ticket TICKET1`, ...) runs one
// action without the main window. Which options take how many values is one table, so an
// action added later is one row.
#include <map>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    std::string action;               // "" (the program), "--help", "--new-site", "--ticket", ...
    std::vector<std::string> values;  // the values that follow the action option
    std::string config;               // CONFIG, "" when not given
    // Every other option with its values in order ("--pdf" -> {"out.pdf"}; a flag maps to
    // an empty list; a repeated option collects its values).
    std::map<std::string, std::vector<std::string>> options;
    std::string error;  // not empty when the arguments are wrong; says why

    bool has(const std::string& option) const { return options.count(option) != 0; }
    // The option's (last) value, "" when absent.
    std::string value(const std::string& option) const;
};

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text, one line a form.
const char* usageText();

// A command line that cannot be run: why, and the usage text, on stderr; exit code 2.
int usageError(const std::string& why);

}  // namespace app
