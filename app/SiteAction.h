#pragma once
// A command-line action on the site the command line names: the process context from
// core's one builder over the ports of an action without a screen (messages to stderr,
// the system clock, no sound, the site's serial ports), the action run on it, and its
// runtime error or other failure told on stderr with exit code 1 (every table closed).
// An output the line names that is a file of the site (core/OutputTarget.h) is refused
// with exit code 1 before the action runs.
// An action that failed on a table another station holds (the open refused, a lock held
// past the wait) ends with exit code 4, busy: run it again.
#include <functional>

#include "app/CommandLine.h"
#include "core/Context.h"

namespace app {

int runOnSite(const CommandLine& line, const std::function<int(core::Context&)>& action);
// The same with an operator of the action's own (one that puts some messages on stdout).
int runOnSite(const CommandLine& line, ports::Ui& ui, const std::function<int(core::Context&)>& action);

}  // namespace app
