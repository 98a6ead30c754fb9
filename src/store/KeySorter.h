#pragma once
// Sorts (key, record number) pairs in bounded memory. Each pair is packed into 64-bit
// words, key bytes first and the record number big-endian after them, so that comparing
// the words as unsigned integers orders by key and then by record number; no separate
// copy of the key is kept. Pairs gather into runs of at most the memory budget; each run
// is sorted and, when more than one is needed, written to an unlinked temporary file;
// the runs are then merged.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace store {

class KeySorter {
public:
    // `descend` sorts keys in reverse byte order (record numbers still ascending).
    KeySorter(int keySize, bool descend, std::size_t memoryBudget, std::string tempDir);
    ~KeySorter();
    KeySorter(const KeySorter&) = delete;
    KeySorter& operator=(const KeySorter&) = delete;

    void add(const std::uint8_t* key, std::uint32_t recno);
    std::uint64_t size() const { return total_; }
    // Calls `out` for every pair in order. May be called again to replay the same pairs;
    // no add() after the first call.
    void drain(const std::function<void(const std::uint8_t* key, std::uint32_t recno)>& out);

private:
    static constexpr int kMaxPacked = 264;  // 256 key bytes, the record number, padding
    void sortRun();
    void spill();

    int keySize_;
    int words_;  // 64-bit words per packed pair
    bool descend_;
    std::size_t maxItems_;
    std::string tempDir_;
    std::vector<std::uint64_t> buf_;
    std::size_t items_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::FILE*> runs_;
    bool sorted_ = false;
};

}  // namespace store
