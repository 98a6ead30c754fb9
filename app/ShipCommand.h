#pragma once
// The head office shipper from the command line:
//   truckscale [CONFIG] --ship [--once] --user CODE
// ships the site's weighings, audit trail and code tables to the database that
// [HeadOffice] of TRUCK.INI names (Site=, Database=), as the user of --user, who needs
// right 5. With --once it ships what is there and ends: exit 0 when the head office holds
// every record, 1 with the reason on stderr otherwise. Without it, it runs until SIGINT or
// SIGTERM, noticing a save within a second, retrying a lost database with backoff.
#include "app/CommandLine.h"

namespace app {

int shipCommand(const CommandLine& line);

}  // namespace app
