#include "maint/MaintCommands.h"

#include "maint/FileIndex.h"
#include "maint/WeighingBackup.h"
#include "xbase/Dates.h"

namespace maint {

int reindexCommand(core::Context& cx, std::FILE* out) {
    FileIndexSession session(cx);  // as START with every box checked
    session.statusChanged = [&] {
        std::fprintf(out, "%s\n", session.cSay.c_str());
        std::fflush(out);
    };
    session.FGINDEX2();
    cx.areas().closeAll();
    int rc = 0;
    for (RowResult r : session.results) {
        if (r == RowResult::Busy) return 2;
        if (r == RowResult::NotFound) rc = 1;
    }
    return rc;
}

int backupCommand(core::Context& cx, const std::string& from, const std::string& to, const std::string& file,
                  std::FILE* out) {
    DateRange dates{xbase::ctod(from, "dd/mm/yyyy", 1980), xbase::ctod(to, "dd/mm/yyyy", 1980)};
    if (dates.start == 0 || dates.stop == 0) {
        std::fprintf(stderr, "truckscale: dates are written dd/mm/yyyy: %s %s\n", from.c_str(), to.c_str());
        return 1;
    }
    cx.areas().closeAll();
    Outcome o = backupWeighing(cx, dates, file);
    std::fflush(out);
    return o == Outcome::Done ? 0 : 1;
}

int restoreCommand(core::Context& cx, const std::string& file, std::FILE* out) {
    RestoreCounts counts;
    Outcome o = restoreWeighing(cx, file, &counts);
    if (o == Outcome::Done)
        std::fprintf(out, "appended %u, recalled %u, already present %u\n", counts.appended, counts.recalled,
                     counts.present);
    std::fflush(out);
    return o == Outcome::Done ? 0 : o == Outcome::Busy ? 2 : 1;
}

}  // namespace maint
