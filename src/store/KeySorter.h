#pragma once
// Sorts (key, record number) pairs in bounded memory. Each pair is packed into 64-bit
// words, key bytes first and the record number big-endian after them, so that comparing
// the words as unsigned integers orders by key and then by record number; no separate
// copy of the key is kept. Pairs gather into runs of at most the memory budget; each run
// is sorted and, when more than one is needed, written to an unlinked temporary file;
// the runs are then merged. A full run is sorted and written by a second thread while the
// next one gathers, so the two buffers share the budget once a run has to be written.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <thread>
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
    // Hands the gathered run to the writer thread and starts an empty one.
    void spill();
    // Waits for the writer thread; rethrows its failure.
    void awaitWriter();

    int keySize_;
    int words_;  // 64-bit words per packed pair
    bool descend_;
    std::size_t maxItems_;
    std::string tempDir_;
    std::vector<std::uint64_t> buf_;
    std::vector<std::uint64_t> writing_;  // the run the writer thread sorts and writes
    std::thread writer_;
    std::exception_ptr writerError_;
    std::size_t items_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::FILE*> runs_;
    bool sorted_ = false;
};

}  // namespace store
