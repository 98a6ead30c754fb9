#pragma once
// A pack that never leaves a half-written table: the records that stay are copied to a
// new table file beside the old one, its indexes are built beside the old index files,
// and only when every new file is complete and on disk do they take the old names.
//
// Several files cannot be renamed at once, so before the first rename a replacement note
// (the table file's name + ".swap") lists the renames still to be made. The note is held
// locked by the process that makes them; a process that opens the table and finds a note
// nobody holds (its maker was killed between two renames) makes the remaining renames
// first. At every moment the table and each index file under its own name therefore
// belong together: the old set, or the new one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/Table.h"

namespace store {

struct PackOutcome {
    std::uint32_t kept = 0;
    std::uint32_t removed = 0;
    bool copied = false;  // false: nothing to remove, only the indexes were rebuilt
};

// Packs `table` (opened exclusive, in this process only) and builds `indexes` afresh: the
// records marked deleted go, and those `drop` accepts (when given). When no record goes,
// only `indexes` are built (each in a new file that takes its name once complete) and the
// table stays open; when records go, `others` (the table's other index files, whose
// record numbers would be wrong) are built anew with them. Otherwise the new files replace the old ones as above and
// the table is closed (the caller closes its work area and opens it again to go on). A failure (a full disk) before the
// renames leaves the old files as they were.
PackOutcome packReplacing(Table& table, const std::vector<Table::IndexRequest>& indexes,
                          const std::vector<Table::IndexRequest>& others = {},
                          const std::function<bool(Table&)>& drop = {}, KeyCompiler* general = nullptr);

// Finishes the renames of a replacement whose maker stopped, for the table file `path`
// (already resolved). Called by Table::open before the table file is opened. Throws
// EG_OPEN with osCode 32 while the maker is still at work.
void finishInterruptedReplace(const std::string& path);

// The note's file name for a table file.
std::string replaceNotePath(const std::string& tablePath);

}  // namespace store
