#pragma once
// What the audit screen does with the records of a date range apart from its dialogs, so
// that the screen and the command line do it the same way: the backup text file and the
// deletion of the range from the table held alone.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Context.h"
#include "core/DateRange.h"

namespace store {
class Table;
}

namespace audit {

using core::DateRange;

// Calls `each` for every record of `audit` whose DATE is in the range, in the order of its
// index on date and time (deleted records too). The table is left past the range.
void forEachInRange(store::Table& audit, const DateRange& range, const std::function<void(store::Table&)>& each);

// One record as a line of the backup text: the fields in table order separated by commas,
// texts in double quotes without trailing blanks, dates as YYYYMMDD, numbers trimmed,
// logicals T or F; no line end.
std::string backupLine(store::Table& audit);

struct BackupResult {
    bool written = false;
    std::uint64_t records = 0;
    std::string error;  // why the file could not be written
};

// Writes the records of the range to `path` as the backup text, one line each ending in
// CR LF. The file is written whole (ports/WholeFile.h): a full disk or a kill never
// leaves a partial backup under the name, and an existing file is kept until then.
BackupResult writeBackup(store::Table& audit, const DateRange& range, const std::string& path);

// The deletion, with `Audit` (in CDRV2) held alone: every record of the range and every
// record already marked deleted removed for good, by the store's replacing pack: the
// records kept and their index are written to new files that take the old names only
// once they are whole and on the disk, so a kill at any moment leaves either the whole
// table as it was or the table without the range, and never an index that does not
// match it. The table must be open exclusive in the
// selected area under the alias "Audit"; it is closed. Returns the records removed.
std::uint64_t removeRange(core::Context& cx, const DateRange& range);

}  // namespace audit
