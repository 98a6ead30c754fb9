#pragma once
// Every command-line action on a site runs as a user: `--user CODE`, with that user's
// password from the environment variable TRUCKSCALE_PASSWORD or asked on the terminal
// (never taken from the command line), checked as the log-in checks it (USERCHK); that
// user's rights then apply as on the screen.
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "core/Context.h"

namespace app {

// The environment variable a scheduled job gives the password in.
inline constexpr const char* kPasswordVariable = "TRUCKSCALE_PASSWORD";

// A password typed on the terminal without echo after `prompt` (on stderr); nothing when
// standard input is not a terminal.
std::optional<std::string> askPassword(const std::string& prompt);

// Logs the user of `--user` in (the grammar has made sure there is one): CUSER, CSTAFF
// and CTRUSTEE set. False when there is no password to be had or the log-in is refused;
// the reason is on stderr.
bool logInCommandUser(core::Context& cx, const CommandLine& line);

// The right test of an action: false, with the system's refusal on stderr, when the
// logged-in user lacks right `position`.
bool commandRight(core::Context& cx, int position);

}  // namespace app
