#include "app/AuditBackupCommand.h"

#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "audit/AuditTrail.h"
#include "core/Rights.h"
#include "store/WorkAreas.h"
#include "xbase/Dates.h"

namespace app {

int auditBackupCommand(const CommandLine& line) {
    const std::string& from = line.values.at(0);
    const std::string& to = line.values.at(1);
    const std::string& out = line.values.at(2);
    return runOnSite(line, [&](core::Context& cx) {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightAudit)) return 1;
        const int epoch = 1980;
        const audit::DateRange range{xbase::ctod(from, "dd/mm/yyyy", epoch), xbase::ctod(to, "dd/mm/yyyy", epoch)};
        for (const auto& [text, date] : {std::pair{from, range.start}, std::pair{to, range.stop}}) {
            if (date == 0) {
                std::fprintf(stderr, "truckscale: %s is not a date (dd/mm/yyyy)\n", text.c_str());
                return 1;
            }
        }
        if (!audit::openAudit(cx, false)) return 1;  // OPEN has said why
        const audit::BackupResult r = audit::writeBackup(*cx.areas().tableOf("Audit"), range, out);
        cx.areas().closeAll();
        if (!r.written) {
            std::fprintf(stderr, "truckscale: %s: %s\n", out.c_str(), r.error.c_str());
            return 1;
        }
        return 0;
    });
}

}  // namespace app
