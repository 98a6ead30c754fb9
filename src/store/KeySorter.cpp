#include "store/KeySorter.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <queue>

#include "store/StoreError.h"

namespace store {

namespace {

std::uint64_t be64(const std::uint8_t* p, int avail) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | (i < avail ? p[i] : 0);
    return v;
}

struct SortItem {
    std::uint64_t a, b;  // the first 16 bytes, big-endian, for quick comparisons
    std::uint32_t idx;
};

// Reads one sorted run back in blocks.
class RunReader {
public:
    RunReader(std::FILE* f, int recSize) : f_(f), recSize_(recSize) {
        std::rewind(f_);
        buf_.resize(static_cast<std::size_t>(recSize) * 4096);
        fill();
    }
    bool done() const { return pos_ >= len_; }
    const std::uint8_t* cur() const { return buf_.data() + pos_; }
    void advance() {
        pos_ += static_cast<std::size_t>(recSize_);
        if (pos_ >= len_) fill();
    }

private:
    void fill() {
        len_ = std::fread(buf_.data(), 1, buf_.size(), f_);
        len_ -= len_ % static_cast<std::size_t>(recSize_);
        pos_ = 0;
    }
    std::FILE* f_;
    int recSize_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0, len_ = 0;
};

}  // namespace

KeySorter::KeySorter(int keySize, bool descend, std::size_t memoryBudget, std::string tempDir)
    : keySize_(keySize), recSize_(keySize + 4), descend_(descend), tempDir_(std::move(tempDir)) {
    std::size_t per = static_cast<std::size_t>(recSize_) + sizeof(SortItem);
    maxItems_ = std::max<std::size_t>(1024, memoryBudget / per);
}

KeySorter::~KeySorter() {
    for (std::FILE* f : runs_) std::fclose(f);
}

void KeySorter::add(const std::uint8_t* key, std::uint32_t recno) {
    if (items_ == maxItems_) spill();
    std::size_t at = buf_.size();
    buf_.resize(at + static_cast<std::size_t>(recSize_));
    std::uint8_t* p = buf_.data() + at;
    if (descend_) {
        for (int i = 0; i < keySize_; ++i) p[i] = static_cast<std::uint8_t>(~key[i]);
    } else {
        std::memcpy(p, key, static_cast<std::size_t>(keySize_));
    }
    p[keySize_] = static_cast<std::uint8_t>(recno >> 24);
    p[keySize_ + 1] = static_cast<std::uint8_t>(recno >> 16);
    p[keySize_ + 2] = static_cast<std::uint8_t>(recno >> 8);
    p[keySize_ + 3] = static_cast<std::uint8_t>(recno);
    ++items_;
    ++total_;
}

void KeySorter::sortRun() {
    std::vector<SortItem> idx(items_);
    const std::uint8_t* base = buf_.data();
    for (std::size_t i = 0; i < items_; ++i) {
        const std::uint8_t* r = base + i * static_cast<std::size_t>(recSize_);
        idx[i] = {be64(r, recSize_), be64(r + 8, recSize_ - 8), static_cast<std::uint32_t>(i)};
    }
    const int rs = recSize_;
    std::sort(idx.begin(), idx.end(), [base, rs](const SortItem& x, const SortItem& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        if (rs <= 16) return x.idx < y.idx;
        return std::memcmp(base + std::size_t(x.idx) * rs + 16, base + std::size_t(y.idx) * rs + 16,
                           static_cast<std::size_t>(rs - 16)) < 0;
    });
    std::vector<std::uint8_t> sorted(buf_.size());
    for (std::size_t i = 0; i < items_; ++i)
        std::memcpy(sorted.data() + i * static_cast<std::size_t>(rs),
                    base + std::size_t(idx[i].idx) * rs, static_cast<std::size_t>(rs));
    buf_.swap(sorted);
}

void KeySorter::spill() {
    sortRun();
    std::string tmpl = (tempDir_.empty() ? std::string("/tmp") : tempDir_) + "/tsdb-sort-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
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
    if (std::fwrite(buf_.data(), 1, buf_.size(), f) != buf_.size() || std::fflush(f) != 0)
        throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error (sort file)", tmpl);
    buf_.clear();
    items_ = 0;
}

void KeySorter::drain(const std::function<void(const std::uint8_t*, std::uint32_t)>& out) {
    std::vector<std::uint8_t> key(static_cast<std::size_t>(keySize_));
    auto emit = [&](const std::uint8_t* r) {
        std::uint32_t recno = (std::uint32_t(r[keySize_]) << 24) | (std::uint32_t(r[keySize_ + 1]) << 16) |
                              (std::uint32_t(r[keySize_ + 2]) << 8) | r[keySize_ + 3];
        if (descend_) {
            for (int i = 0; i < keySize_; ++i) key[i] = static_cast<std::uint8_t>(~r[i]);
            out(key.data(), recno);
        } else {
            out(r, recno);
        }
    };
    if (runs_.empty()) {
        if (!sorted_) sortRun();
        sorted_ = true;
        for (std::size_t i = 0; i < items_; ++i) emit(buf_.data() + i * static_cast<std::size_t>(recSize_));
        return;
    }
    if (items_) spill();
    std::vector<std::uint8_t>().swap(buf_);
    std::vector<std::unique_ptr<RunReader>> readers;
    for (std::FILE* f : runs_) readers.push_back(std::make_unique<RunReader>(f, recSize_));
    const std::size_t rs = static_cast<std::size_t>(recSize_);
    auto greater = [&](int x, int y) {
        return std::memcmp(readers[x]->cur(), readers[y]->cur(), rs) > 0;
    };
    std::priority_queue<int, std::vector<int>, decltype(greater)> heap(greater);
    for (int i = 0; i < static_cast<int>(readers.size()); ++i)
        if (!readers[i]->done()) heap.push(i);
    while (!heap.empty()) {
        int i = heap.top();
        heap.pop();
        emit(readers[i]->cur());
        readers[i]->advance();
        if (!readers[i]->done()) heap.push(i);
    }
}

}  // namespace store
