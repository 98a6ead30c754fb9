#pragma once
// The weighing data's backup, deletion and restore (FGBACKUP, FGDELETE, FGRESTORE), each
// as the screen runs it (asking through MaintDialogs) and as a procedure on given dates
// and files (for the command line).
//
// A backup file is a table with exactly the fields of WDATA holding the completed
// transactions weighed out between two dates; it is written under a new name and takes
// the chosen one only when complete. The deletion packs WDATA into new files that replace
// the old ones only when complete (store/TableReplace.h). The restore merges a backup by
// weigh-in date, time and number: a transaction missing from WDATA is appended with the
// fields a backup carries over, one marked deleted is recalled, one present is left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "maint/MaintDialogs.h"

namespace maint {

enum class Outcome { Done, Stopped, Busy, Failed };

// The audit records of a deletion (its dates and the records removed: those of the dates
// and any marked deleted before) and of a restore (the weigh-out days of the weighings
// that came back and their number), written however the audit switch stands.
inline constexpr std::string_view kDeleteRecord = "WEIGHING DELETE";
inline constexpr std::string_view kRestoreRecord = "WEIGHING RESTORE";
// A restore that refused records writes a second one with their number.
inline constexpr std::string_view kRestoreRefusedRecord = "RESTORE REFUSED";

void FGBACKUP(core::Context& cx, MaintDialogs& dialogs);
// The deletion asks twice; the second question says what goes: "DELETE 3 WEIGHINGS OUT
// 01/03/2024 - 31/03/2024 AND 1 MARKED DELETED ?".
void FGDELETE(core::Context& cx, MaintDialogs& dialogs);
std::string deletingQuestion(core::Context& cx, const DateRange& dates);
void FGRESTORE(core::Context& cx, MaintDialogs& dialogs);

// The backup once its dates and file are chosen: WDATA opened shared, the chosen
// transactions copied to `file` (replacing it), "FILE BACKUP COMPLETED !". Failed when WDATA cannot be opened
// (OPEN has told why).
Outcome backupWeighing(core::Context& cx, const DateRange& dates, const std::string& file);
// The deletion once its dates are chosen and confirmed: the range marked deleted and WDATA
// packed, and the audit record. Busy (nothing said, nothing changed) when WDATA cannot be
// had alone.
Outcome deleteWeighing(core::Context& cx, const DateRange& dates);
// The restore of a chosen backup file, and its audit record. Busy when WDATA or the backup
// cannot be had alone (the message says which). A restore cut short leaves whole transactions only; running it
// again completes it. A backup record that is no weighing this system knows (checked as
// weighing/IncomingWeighing.h checks one, and a record in process for a truck in process
// here) is refused before anything of it is written; the refusals are counted in the
// message ("WEIGHINGS REFUSED: 2") and the audit, and each is listed with its in-ticket
// number and reason.
struct RestoreCounts {
    std::uint32_t appended = 0, recalled = 0, present = 0;
    std::vector<std::string> refusals;
};
Outcome restoreWeighing(core::Context& cx, const std::string& file, RestoreCounts* counts = nullptr);

// The backup file the dialog proposes for a day: ddmmyyyy.dbf.
std::string backupPattern(std::int32_t today);

}  // namespace maint
