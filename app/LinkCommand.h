#pragma once
// The site link from the command line, for scheduled pulls and unattended hosts:
//   truckscale [CONFIG] --link-host --user CODE
//     hosts on the site's modem port until SIGINT or SIGTERM, printing each status text;
//   truckscale [CONFIG] --link-pull USER - FROM TO SELECTION [TEL] --user CODE
//     one call to the host: the wait-window texts and the final message on stdout, exit 0
//     when it ended "RECEIVE:<< COMPLETED >>", 1 otherwise (4 when a table of this site
//     was held by another station).
// USER is the caller's user at the host (the request line); its password, given as "-",
// comes from TRUCKSCALE_REMOTE_PASSWORD or is asked on the terminal without echo, so that
// it is not seen in the process list or kept in a shell's history. (The password itself
// in place of "-" is still taken, as before.) --user is the local user the action runs
// as, who needs right 7 to host and right 8 to pull, as on the screen.
#include "app/CommandLine.h"

namespace app {

// The environment variable a scheduled pull gives the password at the host in.
inline constexpr const char* kRemotePasswordVariable = "TRUCKSCALE_REMOTE_PASSWORD";

int linkHostCommand(const CommandLine& line);
int linkPullCommand(const CommandLine& line);

}  // namespace app
