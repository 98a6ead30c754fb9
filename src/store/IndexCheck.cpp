/*
 * Checks one index order of a table against the table's records, under the index's read lock. It
 * walks the page tree in key order, checking leaf depths, empty pages, key order (strict for a
 * unique index) and record numbers. For each record it keeps a hash of the key the index holds. A
 * pass over all records then builds each key from the key expression and compares it with that
 * hash. Any problem clears ok, and only the first 20 messages are kept.
 */
#include "store/IndexCheck.h"

#include <cstring>
#include <functional>

#include "store/Table.h"

namespace store {

namespace {

// A multiply-xor hash over each key byte; only equality of hashes is ever used.
std::uint64_t hashKey(const std::uint8_t* p, int n) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h | 1;  // never 0: 0 marks a record not seen in the index
}

// Bytes outside printable ASCII show as \xHH, so a message stays one readable line.
std::string printable(const std::uint8_t* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        unsigned char c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            s += b;
        }
    }
    return s;
}

}  // namespace

IndexCheckResult checkIndex(Table& table, int order) {
    IndexCheckResult r;
    NtxFile& ix = table.index(order);
    const KeyExpression& key = table.keyOf(order);
    const NtxHeader& h = ix.header();
    const NtxPageLayout& L = ix.layout();
    const int ks = h.keySize;
    table.flush();
    // Under the index's read lock throughout: a save changes its record only once it
    // holds the write lock of every index whose key it changes, so no save elsewhere is
    // half way (record written, key not yet) while the lock is held, and what is found
    // wrong is wrong. Saves of other stations wait for the check meanwhile.
    ix.beginRead();
    // endRead runs from the destructor on every way out, including an exception from the record
    // pass.
    struct Release {
        NtxFile& ix;
        ~Release() { ix.endRead(); }
    } release{ix};
    const std::uint32_t count = table.recCount();
    auto problem = [&](std::string s) {
        r.ok = false;
        if (r.problems.size() < 20) r.problems.push_back(std::move(s));
    };

    // Indexed by record number 1..count (slot 0 unused). Each slot holds the hash of the key the
    // index gives that record, or 0 when none was seen.
    std::vector<std::uint64_t> seen(std::size_t(count) + 1, 0);
    std::vector<std::uint8_t> prev;
    int leafDepth = -1;
    bool stop = false;

    try {
        std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t page, int depth) {
            if (stop) return;
            // A child link that loops back would otherwise recurse without end; stop ends the
            // whole walk, not just this branch.
            if (depth > 40) {
                problem("index tree deeper than 40 levels (a page loop)");
                stop = true;
                return;
            }
            std::uint8_t d[kNtxPage];
            // Keys of this page are read between child walks, so the walk works from its own copy.
            // Each level takes kNtxPage bytes of stack.
            std::memcpy(d, ix.pageAt(page), kNtxPage);
            int n = NtxPageLayout::count(d);
            bool leaf = L.leaf(d);
            if (leaf) {
                if (leafDepth < 0) leafDepth = depth;
                if (depth != leafDepth) problem("leaves at different depths (page at " + std::to_string(page) + ")");
                if (n == 0 && depth > 0) problem("empty leaf page at " + std::to_string(page));
            } else if (n == 0 && depth > 0) {
                problem("branch page without keys at " + std::to_string(page));
            }
            // In order: child i before key i, and a last child after key n-1. A branch with 2 keys
            // visits child 0, key 0, child 1, key 1, child 2, so keys come out sorted across the
            // tree.
            for (int i = 0; i <= n && !stop; ++i) {
                if (!leaf) walk(L.child(d, i), depth + 1);
                if (i == n) break;
                const std::uint8_t* k = L.key(d, i);
                std::uint32_t recno = L.recno(d, i);
                ++r.entries;
                if (!prev.empty()) {
                    int c = ix.compare(prev.data(), k, ks);
                    // In a unique index, equal neighbouring keys are also out of order.
                    if (c > 0 || (h.unique && c == 0))
                        problem("key '" + printable(k, ks) + "' of record " + std::to_string(recno) +
                                " is out of order");
                }
                prev.assign(k, k + ks);
                if (recno == 0 || recno > count) {
                    problem("record " + std::to_string(recno) + " in the index is not in the table");
                } else if (seen[recno]) {
                    problem("record " + std::to_string(recno) + " is in the index more than once");
                } else {
                    seen[recno] = hashKey(k, ks);
                }
            }
        };
        walk(h.root, 0);
    } catch (const std::exception& e) {
        // A failure reading or comparing pages becomes one problem; the record pass still runs.
        problem(e.what());
    }

    // Every record's key as its fields give it, in one pass over the table.
    const std::uint32_t rl = table.dbf().recordLen();
    // About 1 MiB of records per read, and at least one record when a record is larger than that.
    const std::uint32_t chunk = std::max<std::uint32_t>(1, (1u << 20) / rl);
    std::vector<char> block(std::size_t(chunk) * rl);
    std::vector<std::uint8_t> k(static_cast<std::size_t>(ks));
    for (std::uint32_t first = 1; first <= count && r.problems.size() < 20;) {
        std::uint32_t n = table.dbf().readRecords(first, std::min(chunk, count - first + 1), block.data());
        // A read that returns no records ends the pass.
        if (n == 0) break;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t recno = first + i;
            key.build(RecordView{&table.dbf(), block.data() + std::size_t(i) * rl, recno}, k.data());
            if (seen[recno] == 0) {
                // A unique index holds only one record per key, so a record left out of it is not
                // reported.
                if (!h.unique)
                    problem("record " + std::to_string(recno) + " (key '" + printable(k.data(), ks) +
                            "') is missing from the index");
            } else if (seen[recno] != hashKey(k.data(), ks)) {
                problem("record " + std::to_string(recno) + " is indexed under a key other than '" +
                        printable(k.data(), ks) + "'");
            }
        }
        first += n;
    }
    return r;
}

}  // namespace store
