#pragma once
// The program's command line, read by one grammar. `truckscale [CONFIG]` starts the
// program on a configuration file; an action (`--new-site DIR`, `--ticket TICKET1`, ...)
// runs one action without the main window. One table says, for each action, the values
// it takes (and which of them are dates), the options that go with it, whether it runs
// on a site as a user, and the function that runs it; the usage text is made from it.
// The parser refuses an unknown option, an option of another action, a missing value
// or option and a date that is not one, each with one text naming the option as typed,
// before anything is run (exit code 2, core/ExitCodes.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    std::string action;               // "" (the program), "--help", "--new-site", "--ticket", ...
    std::vector<std::string> values;  // the values that follow the action
    std::string config;               // CONFIG, "" when not given
    // Every other option with its values in order ("--pdf" -> {"out.pdf"}; a flag maps to
    // an empty list; --set collects its values).
    std::map<std::string, std::vector<std::string>> options;
    std::string error;  // not empty when the arguments are wrong usage; says why
    // The files the action writes (OUT.pdf, OUT.csv, OUT.dbf, ...), as given.
    std::vector<std::string> outputs;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    // The option's value, "" when absent.
    std::string value(const std::string& option) const;
    // A date value of the action (values[i]), or of an option (0 when it is absent), as
    // the grammar read it: the parser has refused every value that is not a date.
    std::int32_t date(std::size_t i) const;
    std::int32_t date(const std::string& option) const;
};

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Runs the action of a line parsed without error through its function in the table;
// the exit code. Needs a QApplication (it may be offscreen).
int runAction(const CommandLine& line);

// The usage text: one form an action with what it does, then the dates, the password
// and the exit codes.
std::string usageText();

// The texts of wrong usage, each naming the option as typed.
// "--from: not a date: 31/02/2026", "--set: not NAME=VALUE: cCodBeg", ...
std::string valueRefusal(const std::string& option, const std::string& what, const std::string& value);
// What every action on a site without `--user` is told.
std::string userRequired();

// Wrong usage: why on stderr, with the form of `action` (when known) and where the
// whole usage is; exit code 2.
int usageError(const std::string& why, const std::string& action = {});

}  // namespace app
