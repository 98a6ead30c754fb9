#pragma once
// The file-maintenance actions of the command line, each run on the site as the user of
// `--user CODE` (the password from TRUCKSCALE_PASSWORD or the terminal):
//
//   truckscale [INI] --reindex --user CODE              FILE INDEX of every table (right 5)
//   truckscale [INI] --backup FROM TO OUT.dbf --user CODE
//                                                       the weighing backup (right 6)
//   truckscale [INI] --restore IN.dbf --user CODE       the weighing restore (right 6)
//
// The exit codes are the command line's (core/ExitCodes.h): 4 when another workstation
// has the table open (nothing is changed: run it again).
#include "app/CommandLine.h"

namespace app {

int maintCommand(const CommandLine& line);

}  // namespace app
