/*
 * Counts the current record's place in an index by stepping two cursors out from its entry, one
 * backward and one forward in turn, with the index read lock held until return.
 */
#include "store/ExactOrdinal.h"

#include <vector>

namespace store {

std::uint64_t ordinalInOrder(Table& table, int order) {
    if (table.eof() || order < 1 || order > table.orderCount()) return 0;
    NtxFile& ix = table.index(order);
    std::string key = table.currentKey(order);
    std::uint32_t recno = table.recno();
    ix.beginRead();
    struct EndRead {
        NtxFile& f;
        ~EndRead() { f.endRead(); }
    } end{ix};
    NtxFile::Cursor back, fwd;
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    if (!ix.locate(back, k, recno)) return 0;
    fwd = back;
    std::uint64_t before = 0, after = 0;
    for (;;) {
        if (!ix.prev(back)) return before + 1;
        ++before;
        if (!ix.next(fwd)) {
            std::uint64_t count = table.recCount();
            // The forward end came first: the position is the count less the entries after,
            // falling back to the backward tally when the count is not larger.
            return count > after ? count - after : before + 1;
        }
        ++after;
    }
}

}  // namespace store
