#pragma once
// Sorts (key, record number) pairs in bounded memory: pairs are gathered into runs of at
// most the given budget, each run sorted and, when more than one is needed, written to
// an unlinked temporary file; the runs are then merged. Pairs come out in key order and,
// for equal keys, in record-number order (the order records were read in).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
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
    void sortRun();
    void spill();

    int keySize_;
    int recSize_;  // key bytes, then the record number big-endian, so memcmp orders both
    bool descend_;
    std::size_t maxItems_;
    std::string tempDir_;
    std::vector<std::uint8_t> buf_;
    std::size_t items_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::FILE*> runs_;
    bool sorted_ = false;
};

}  // namespace store
