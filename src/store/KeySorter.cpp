/*
 * Sorts fixed-size index keys, each with its record number, in memory when they fit and otherwise
 * as sorted runs in temporary files merged at the end. add() packs a key and its recno into 64-bit
 * words that compare like the bytes. When the buffer reaches maxItems_, spill() hands it to a
 * background thread that sorts it and writes it as a run while the next buffer fills. drain()
 * comes after the last add(): it either sorts the single buffer or flushes the last run and merges
 * all runs through a heap, calling `out` with each key and recno in order.
 */
#include "store/KeySorter.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>

#include "store/StoreError.h"

namespace store {

namespace {

inline bool wordsLess(const std::uint64_t* x, const std::uint64_t* y, int n) {
    for (int i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i];
    return false;
}

// std::array's operator< compares element by element, the same order as wordsLess. The packed
// buffer is read as an array of these so that std::sort moves whole pairs.
template <int W>
struct Item {
    std::array<std::uint64_t, W> w;
    bool operator<(const Item& o) const { return w < o.w; }
};

template <int W>
void sortFixed(std::uint64_t* data, std::size_t n) {
    auto* p = reinterpret_cast<Item<W>*>(data);
    std::sort(p, p + n);
}

// Sorts n packed pairs of `words` words each, in place.
void sortWords(std::uint64_t* data, std::size_t n, int words) {
    // Up to 8 words, which means keys up to 60 bytes, sort as fixed-size items.
    switch (words) {
        case 1: return sortFixed<1>(data, n);
        case 2: return sortFixed<2>(data, n);
        case 3: return sortFixed<3>(data, n);
        case 4: return sortFixed<4>(data, n);
        case 5: return sortFixed<5>(data, n);
        case 6: return sortFixed<6>(data, n);
        case 7: return sortFixed<7>(data, n);
        case 8: return sortFixed<8>(data, n);
        default: break;
    }
    // Long keys: sort positions, then put the pairs in that order.
    std::vector<std::uint32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0u);
    std::sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
        return wordsLess(data + std::size_t(a) * words, data + std::size_t(b) * words, words);
    });
    std::vector<std::uint64_t> out(n * static_cast<std::size_t>(words));
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(out.data() + i * words, data + std::size_t(idx[i]) * words, sizeof(std::uint64_t) * words);
    std::memcpy(data, out.data(), out.size() * sizeof(std::uint64_t));
}

// Reads one sorted run back in blocks.
class RunReader {
public:
    // Rewinds because the run was just written through the same stream; the buffer holds 8192
    // pairs.
    RunReader(std::FILE* f, int words) : f_(f), words_(words) {
        std::rewind(f_);
        buf_.resize(static_cast<std::size_t>(words) * 8192);
        fill();
    }
    bool done() const { return pos_ >= len_; }
    const std::uint64_t* cur() const { return buf_.data() + pos_; }
    void advance() {
        pos_ += static_cast<std::size_t>(words_);
        if (pos_ >= len_) fill();
    }

private:
    void fill() {
        // len_ is cut to whole pairs, and a read that returns nothing leaves len_ at 0, which ends
        // the run.
        std::size_t got = std::fread(buf_.data(), sizeof(std::uint64_t), buf_.size(), f_);
        len_ = got - got % static_cast<std::size_t>(words_);
        pos_ = 0;
    }
    std::FILE* f_;
    int words_;
    std::vector<std::uint64_t> buf_;
    std::size_t pos_ = 0, len_ = 0;
};

}  // namespace

KeySorter::KeySorter(int keySize, bool descend, std::size_t memoryBudget, std::string tempDir)
    : keySize_(keySize), words_((keySize + 4 + 7) / 8), descend_(descend), tempDir_(std::move(tempDir)) {
    // words_ rounds the key plus four recno bytes up to whole words, so a 10-byte key takes 14
    // bytes, or 2 words. With a 64 MiB budget, per is 16 and maxItems_ is 64 MiB / 16 / 2 =
    // 2,097,152; no budget gives fewer than 1024.
    std::size_t per = static_cast<std::size_t>(words_) * 8;
    // For more than 8 words, the long-key sort also holds a copy of each pair and a 4-byte
    // position.
    if (words_ > 8) per += per + 4;  // the long-key sort needs positions and a copy
    // Half the budget a run: one gathers while the one before is sorted and written.
    maxItems_ = std::max<std::size_t>(1024, memoryBudget / per / 2);
}

KeySorter::~KeySorter() {
    // The writer must finish before its file is closed under it.
    if (writer_.joinable()) writer_.join();
    for (std::FILE* f : runs_) std::fclose(f);
}

void KeySorter::awaitWriter() {
    if (writer_.joinable()) writer_.join();
    // The writer's error is rethrown once and then cleared, so a later call does not throw it
    // again.
    if (writerError_) {
        std::exception_ptr e = writerError_;
        writerError_ = nullptr;
        std::rethrow_exception(e);
    }
}

void KeySorter::add(const std::uint8_t* key, std::uint32_t recno) {
    // Spills before adding, so a full buffer goes out only when another key arrives; the last,
    // partial buffer waits for drain().
    if (items_ == maxItems_) spill();
    // Each of the two buffers is reserved the first time it fills. After that they trade places at
    // every spill and keep their capacity.
    if (buf_.capacity() == 0) buf_.reserve(maxItems_ * static_cast<std::size_t>(words_));
    std::uint8_t bytes[kMaxPacked];
    // For a descending sort the key bytes are inverted, so an ascending sort puts larger keys
    // first. The recno is not inverted, so equal keys still come out by ascending record number.
    if (descend_) {
        for (int i = 0; i < keySize_; ++i) bytes[i] = static_cast<std::uint8_t>(~key[i]);
    } else {
        std::memcpy(bytes, key, static_cast<std::size_t>(keySize_));
    }
    // The recno is stored big-endian right after the key, so pairs with equal keys order by record
    // number.
    bytes[keySize_] = static_cast<std::uint8_t>(recno >> 24);
    bytes[keySize_ + 1] = static_cast<std::uint8_t>(recno >> 16);
    bytes[keySize_ + 2] = static_cast<std::uint8_t>(recno >> 8);
    bytes[keySize_ + 3] = static_cast<std::uint8_t>(recno);
    // The zero padding is the same in every pair, so it never changes an order.
    std::memset(bytes + keySize_ + 4, 0, static_cast<std::size_t>(words_ * 8 - keySize_ - 4));
    for (int w = 0; w < words_; ++w) {
        std::uint64_t v;
        std::memcpy(&v, bytes + 8 * w, 8);
        // On a little-endian host the swap puts the first byte in the top bits, so comparing words
        // as integers compares the bytes in order.
        buf_.push_back(__builtin_bswap64(v));
    }
    ++items_;
    ++total_;
}

void KeySorter::sortRun() { sortWords(buf_.data(), items_, words_); }

void KeySorter::spill() {
    // Until joined, the writer still owns writing_ and the previous run's file.
    awaitWriter();  // its buffer is free again, its run complete
    std::string tmpl = (tempDir_.empty() ? std::string("/tmp") : tempDir_) + "/tsdb-sort-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    // If the chosen folder fails, /tmp is tried instead.
    if (fd < 0 && tempDir_ != "/tmp") {
        std::string alt = "/tmp/tsdb-sort-XXXXXX";
        name.assign(alt.begin(), alt.end());
        name.push_back(0);
        fd = ::mkstemp(name.data());
    }
    if (fd < 0) throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (sort file)", tmpl);
    ::unlink(name.data());
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
        ::close(fd);
        throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (sort file)", tmpl);
    }
    runs_.push_back(f);
    // The full buffer becomes writing_ for the thread and buf_ takes the other one, so adding goes
    // on while the run is sorted and written.
    writing_.swap(buf_);
    buf_.clear();
    const std::size_t items = items_;
    items_ = 0;
    writer_ = std::thread([this, f, items, tmpl] {
        try {
            sortWords(writing_.data(), items, words_);
            if (std::fwrite(writing_.data(), sizeof(std::uint64_t), writing_.size(), f) != writing_.size() ||
                std::fflush(f) != 0)
                throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error (sort file)", tmpl);
        } catch (...) {
            // The exception is kept here for awaitWriter to rethrow on the caller's thread; one
            // leaving the thread would end the process.
            writerError_ = std::current_exception();
        }
    });
}

void KeySorter::drain(const std::function<void(const std::uint8_t*, std::uint32_t)>& out) {
    std::uint8_t bytes[kMaxPacked];
    // Undoes add()'s packing into one shared bytes array, which the next pair overwrites, so `out`
    // must copy a key it wants to keep.
    auto emit = [&](const std::uint64_t* w) {
        for (int i = 0; i < words_; ++i) {
            std::uint64_t v = __builtin_bswap64(w[i]);
            std::memcpy(bytes + 8 * i, &v, 8);
        }
        const std::uint8_t* r = bytes + keySize_;
        std::uint32_t recno =
            (std::uint32_t(r[0]) << 24) | (std::uint32_t(r[1]) << 16) | (std::uint32_t(r[2]) << 8) | r[3];
        if (descend_)
            for (int i = 0; i < keySize_; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
        out(bytes, recno);
    };
    // With no run written, every pair is still in buf_. It is sorted once, with sorted_ stopping a
    // second drain from sorting again, and then emitted in order.
    if (runs_.empty()) {
        if (!sorted_) sortRun();
        sorted_ = true;
        for (std::size_t i = 0; i < items_; ++i) emit(buf_.data() + i * static_cast<std::size_t>(words_));
        return;
    }
    if (items_) spill();
    awaitWriter();
    // Both buffers are freed before the readers allocate theirs.
    std::vector<std::uint64_t>().swap(buf_);
    std::vector<std::uint64_t>().swap(writing_);
    std::vector<std::unique_ptr<RunReader>> readers;
    for (std::FILE* f : runs_) readers.push_back(std::make_unique<RunReader>(f, words_));
    // A small binary heap of run numbers, smallest pair on top.
    std::vector<int> heap;
    const int w = words_;
    auto less = [&](int a, int b) { return wordsLess(readers[a]->cur(), readers[b]->cur(), w); };
    auto siftDown = [&](std::size_t i) {
        for (;;) {
            std::size_t l = 2 * i + 1, r = l + 1, m = i;
            if (l < heap.size() && less(heap[l], heap[m])) m = l;
            if (r < heap.size() && less(heap[r], heap[m])) m = r;
            if (m == i) return;
            std::swap(heap[i], heap[m]);
            i = m;
        }
    };
    for (int i = 0; i < static_cast<int>(readers.size()); ++i)
        if (!readers[i]->done()) heap.push_back(i);
    // Builds the heap bottom-up; runs that are empty from the start never enter it.
    for (std::size_t i = heap.size(); i-- > 0;) siftDown(i);
    while (!heap.empty()) {
        int top = heap[0];
        emit(readers[top]->cur());
        readers[top]->advance();
        // An exhausted run is replaced at the top by the last heap entry, which then sinks to its
        // place.
        if (readers[top]->done()) {
            heap[0] = heap.back();
            heap.pop_back();
        }
        if (!heap.empty()) siftDown(0);
    }
}

}  // namespace store
