#pragma once
// `truckscale [INI] --audit-backup FROM TO OUT.txt --user CODE`: the audit records dated
// FROM to TO (both included) written to OUT.txt as the backup of the audit screen writes
// them, without dialogs (an existing file is replaced), as the user named (the password
// from TRUCKSCALE_PASSWORD or the terminal), who needs right 3. The exit codes are the
// command line's (core/ExitCodes.h).
#include "app/CommandLine.h"

namespace app {

int auditBackupCommand(const CommandLine& line);

}  // namespace app
