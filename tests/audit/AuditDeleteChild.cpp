// A workstation that deletes a date range of the audit trail as the screen does, for the
// tests that kill it, or fill the disk, in the middle:
//   audit_delete_child INI FROM TO [kill@N | full@N | count]
// (dates dd/mm/yyyy). The fault hook is armed just before the deletion; "count" prints
// how many writes the deletion made. Exit code 0 when the deletion completed, 4 when it
// raised an error (a full disk).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestContext.h"
#include "audit/AuditTrail.h"
#include "core/Rights.h"
#include "ports/RecordingCanvas.h"
#include "store/FaultHook.h"
#include "xbase/Dates.h"

namespace {

struct Answers final : audit::AuditQuestions {
    audit::DateRange range;
    std::optional<audit::DateRange> dateRange(std::string_view) override { return range; }
    std::string backupFile(std::string_view, const std::string&, std::string_view, const std::string&) override {
        return {};
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: audit_delete_child INI FROM TO [kill@N|count]\n");
        return 2;
    }
    testsupport::TestContext station(argv[1]);
    station.cx.setText("CTRUSTEE", core::allRights());
    station.cx.setText("CUSER", "ADMIN");
    // The deletion's own record is written on the 10th, after every record of the tests.
    station.clock.t.jdn = xbase::dateFromYmd(2026, 12, 10);
    Answers answers;
    answers.range = {xbase::ctod(argv[2], "dd/mm/yyyy", 1980), xbase::ctod(argv[3], "dd/mm/yyyy", 1980)};
    ports::RecordingPrinting printing;
    audit::AuditTrailSession session(station.cx, answers, printing);
    if (!session.open()) return 3;
    const std::string fault = argc > 4 ? argv[4] : "";
    if (fault == "count")
        store::fault::arm(store::fault::Kind::Count);
    else if (fault.rfind("kill@", 0) == 0)
        store::fault::arm(store::fault::Kind::Kill, std::atol(fault.c_str() + 5));
    else if (fault.rfind("full@", 0) == 0)
        store::fault::arm(store::fault::Kind::DiskFull, std::atol(fault.c_str() + 5));
    station.ui.answers = {true};
    try {
        session.AUDITDEL();
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
        return 4;
    }
    if (fault == "count") std::printf("%ld\n", store::fault::writesSeen());
    return station.ui.lastText() == audit::kDeleteDone ? 0 : 1;
}
