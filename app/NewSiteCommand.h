#pragma once
// `truckscale --new-site DIR [--demo]`: a new site in DIR (the demo site with --demo),
// with the steps that follow printed: the indicator, the printers, the first log-in.
// Exit codes: 0 made; 1 the reason on stderr.
#include "app/CommandLine.h"

namespace app {

int newSiteCommand(const CommandLine& line);

}  // namespace app
