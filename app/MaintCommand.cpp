/*
 * Runs the three file-maintenance actions through one function: the action name picks the right to
 * check, then after the --user log-in the matching maint command runs with its progress on stdout,
 * and its return is the exit code.
 */
#include "app/MaintCommand.h"

#include <cstdio>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "maint/MaintCommands.h"

namespace app {

int maintCommand(const CommandLine& line) {
    const bool reindex = line.action == "--reindex";
    const int right = reindex ? core::kRightIndex : core::kRightFileManagement;
    return runOnSite(line, [&](core::Context& cx) -> int {
        if (!logInCommandUser(cx, line) || !commandRight(cx, right)) return core::kExitFailed;
        if (reindex) return maint::reindexCommand(cx, stdout);
        if (line.action == "--backup")
            return maint::backupCommand(cx, line.date(0), line.date(1), line.values.at(2), stdout);
        // Only --restore reaches here, as the table routes no other action to this function.
        return maint::restoreCommand(cx, line.values.at(0), stdout);
    });
}

}  // namespace app
