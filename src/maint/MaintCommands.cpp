/*
 * Runs the file-maintenance actions for the command line and maps their results to exit codes.
 * reindexCommand drives a FileIndexSession with no dialog, printing each status line to out, then
 * closes every work area. backupCommand and restoreCommand call the weighing procedures and
 * translate their Outcome through exitCode.
 */
#include "maint/MaintCommands.h"

#include "core/ExitCodes.h"
#include "maint/FileIndex.h"
#include "maint/WeighingBackup.h"

namespace maint {

namespace {

// Any outcome other than Done or Busy counts as failed.
int exitCode(Outcome o) {
    return o == Outcome::Done ? core::kExitDone : o == Outcome::Busy ? core::kExitBusy : core::kExitFailed;
}

}  // namespace

int reindexCommand(core::Context& cx, std::FILE* out) {
    FileIndexSession session(cx);  // as START with every box checked
    session.statusChanged = [&] {
        std::fprintf(out, "%s\n", session.cSay.c_str());
        std::fflush(out);
    };
    session.FGINDEX2();
    cx.areas().closeAll();
    int rc = core::kExitDone;
    for (RowResult r : session.results) {
        // Busy wins: the first busy row returns at once, even after a NotFound row has set failed,
        // so a run with one missing and one busy table exits busy.
        if (r == RowResult::Busy) return core::kExitBusy;
        if (r == RowResult::NotFound) rc = core::kExitFailed;
    }
    return rc;
}

int backupCommand(core::Context& cx, std::int32_t from, std::int32_t to, const std::string& file, std::FILE* out) {
    cx.areas().closeAll();
    Outcome o = backupWeighing(cx, DateRange{from, to}, file);
    std::fflush(out);
    return exitCode(o);
}

int restoreCommand(core::Context& cx, const std::string& file, std::FILE* out) {
    RestoreCounts counts;
    Outcome o = restoreWeighing(cx, file, &counts);
    if (o == Outcome::Done) {
        std::fprintf(out, "appended %u, recalled %u, already present %u\n", counts.appended, counts.recalled,
                     counts.present);
        for (const std::string& r : counts.refusals) std::fprintf(out, "refused %s\n", r.c_str());
    }
    std::fflush(out);
    return exitCode(o);
}

}  // namespace maint
