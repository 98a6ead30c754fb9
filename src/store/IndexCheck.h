#pragma once
// Verifies an open index against its table: the tree is sound (pages, pointers, every
// leaf at one depth), keys come in order, and every record is there exactly once with
// the key its fields give. Used by `tsdb check` and the tests. The index's read lock is
// held for the whole check, so it may run while other stations save.
#include <cstdint>
#include <string>
#include <vector>

namespace store {

class Table;

struct IndexCheckResult {
    bool ok = true;
    std::uint64_t entries = 0;
    std::vector<std::string> problems;  // the first few, in plain words
};

// Checks order `order` (1-based) of `table`.
IndexCheckResult checkIndex(Table& table, int order);

}  // namespace store
