#pragma once
// Repair of a table file that the open refuses for its header (tsdb repair): every whole
// record is kept; the header length is set from the field descriptors, the record count
// and length from the records the file holds, and a partial record at the end (all that
// is left of a file cut short, or of a write cut short) is cut off. Nothing else is
// touched. The file must be nobody else's (exclusive), and its indexes are to be rebuilt
// afterwards: keys of records that are gone, or of records that moved, are still in them.
#include <string>
#include <vector>

namespace store {

struct RepairReport {
    bool changed = false;
    std::vector<std::string> done;  // what was found and done, one plain line each
};

// Throws EG_OPEN (osCode 32 when the table is in use) or EG_CORRUPTION when the file is
// not a table this can repair (no field descriptors, an unknown version).
RepairReport repairTable(const std::string& path);

}  // namespace store
