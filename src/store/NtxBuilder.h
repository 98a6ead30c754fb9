#pragma once
// Builds an NTX index in one go from (key, record number) pairs given in any order: the
// pairs are sorted in bounded memory (KeySorter), then the pages are written bottom-up,
// every page filled to its maximum except the last two of each level, which share their
// keys so that neither is left nearly empty. A unique index keeps the first record of each
// key. The full header is written last. An index already in place is rebuilt in a new
// file beside it, which takes its place once complete.
#include <cstdint>
#include <memory>
#include <string>

#include "store/KeySorter.h"
#include "store/NtxFile.h"

namespace store {

class NtxBuilder {
public:
    // `index` is the open index to rebuild (its header gives key size, expression and
    // flags). `memoryBudget` bounds the sort's memory.
    NtxBuilder(NtxFile& index, std::size_t memoryBudget);
    ~NtxBuilder();

    void add(const std::uint8_t* key, std::uint32_t recno) { sorter_->add(key, recno); }
    // Sorts, writes the pages and the header, and reloads the index.
    void finish();

private:
    NtxFile& index_;
    std::unique_ptr<KeySorter> sorter_;
};

}  // namespace store
