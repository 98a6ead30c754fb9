#pragma once
// TABLE BACKUP and TABLE RESTORE (FCBACKUP, FCRESTORE): the seven code-table files copied
// byte for byte between the table folder (CDRV1) and the backup folder (CDRV3), one at a
// time by BACKLOOP with a progress note, an existing target only after a Yes.
//
// Each copy is written whole (ports/WholeFile.h): the target is replaced only by a
// complete copy, with the old target's permissions. A
// restore also needs the table alone (another workstation writing the old file while it
// is replaced would lose its writes): a table in use is reported busy and skipped. The
// restored table's index file is removed, so that the next open builds it from the
// restored records rather than using the old one. Each table restored is recorded in the
// audit trail, however the audit switch stands: its file and the records it now holds.
#include <string>
#include <string_view>

#include "core/Context.h"
#include "maint/MaintDialogs.h"

namespace maint {

inline constexpr std::string_view kTableRestoreRecord = "TABLE RESTORE";

enum class CopyResult { Copied, SourceMissing, Declined, Busy, Failed };

void FCBACKUP(core::Context& cx, MaintDialogs& dialogs);
void FCRESTORE(core::Context& cx, MaintDialogs& dialogs);

// One table: `source` to `target` (paths as the folders give them, with ".dbf").
// `restoring` when the target is a live table of CDRV1.
CopyResult BACKLOOP(core::Context& cx, const std::string& source, const std::string& target, bool restoring);

}  // namespace maint
