#pragma once
// The site link from the command line, for scheduled pulls and unattended hosts:
//   truckscale [CONFIG] --link-host --user CODE
//     hosts on the site's modem port until SIGINT or SIGTERM, printing each status text;
//   truckscale [CONFIG] --link-pull USER PASSWORD FROM TO SELECTION [TEL] --user CODE
//     one call to the host: the wait-window texts and the final message on stdout, exit 0
//     when it ended "RECEIVE:<< COMPLETED >>", 1 otherwise (4 when a table of this site
//     was held by another station).
// USER and PASSWORD are the caller's user at the host (the request line); --user is the
// local user the action runs as, who needs right 7 to host and right 8 to pull, as on
// the screen.
#include "app/CommandLine.h"

namespace app {

int linkHostCommand(const CommandLine& line);
int linkPullCommand(const CommandLine& line);

}  // namespace app
