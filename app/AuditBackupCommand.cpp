/*
 * Runs the audit backup action on a site: after the --user log-in and the two rights the screen's
 * backup needs, it opens the audit trail, writes the records dated between the two checked date
 * values to the output path, then closes every work area before deciding the exit code from the
 * write result.
 */
#include "app/AuditBackupCommand.h"

#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "audit/AuditTrail.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "store/WorkAreas.h"

namespace app {

int auditBackupCommand(const CommandLine& line) {
    const audit::DateRange range{line.date(0), line.date(1)};
    const std::string& out = line.values.at(2);
    return runOnSite(line, [&](core::Context& cx) {
        // As the screen: the audit trail (right 3) and its BACKUP (right 4).
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightAudit) ||
            !commandRight(cx, core::kRightCodeTables))
            return core::kExitFailed;
        if (!audit::openAudit(cx, false)) return core::kExitFailed;  // OPEN has said why
        const audit::BackupResult r = audit::writeBackup(*cx.areas().tableOf("Audit"), range, out);
        // The areas are closed before the result is looked at, so a failed write also leaves no
        // table open.
        cx.areas().closeAll();
        if (!r.written) {
            std::fprintf(stderr, "truckscale: %s: %s\n", out.c_str(), r.error.c_str());
            return core::kExitFailed;
        }
        return core::kExitDone;
    });
}

}  // namespace app
