#pragma once
// The truckscale program: the command line is parsed once, then either the program runs
// on its site with the log-in and the main window, or one command-line action runs.
namespace app {

int run(int argc, char** argv);

}  // namespace app
