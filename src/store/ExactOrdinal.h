#pragma once
// The position of a table's current record in the order of one of its indexes (1 for the
// first entry), for captions such as "RECORD 12/340". NTX pages keep no counts, so the
// entries are counted: from the record towards both ends of the index at once, stopping
// at the nearer end, so a record near either end costs a few steps. From the far end the
// position is the record count less the entries after the record, which holds while the
// index lists every record (as the system's indexes do).
#include <cstdint>

#include "store/Table.h"

namespace store {

// 0 when the table is at end of file or the record is not in the index.
std::uint64_t ordinalInOrder(Table& table, int order);

}  // namespace store
