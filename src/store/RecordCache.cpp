#include "store/RecordCache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "store/OsFile.h"

namespace store {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr auto kSharedLife = std::chrono::microseconds(1000);
// Records read one after another before the mapping is used.
constexpr std::uint32_t kMappedStreak = 16;
// The part of the file mapped at a time. Pages of a mapping count as the process's own
// memory while it lasts, so the walk maps a window at a time rather than the whole file.
constexpr std::uint64_t kWindow = 4ull << 20;
// How many records ahead of the one read the mapping's memory is asked for.
constexpr std::uint32_t kPrefetchAhead = 4;
}  // namespace

RecordCache::RecordCache(OsFile& file, std::uint32_t headerLen, std::uint32_t recordLen, bool exclusive)
    : file_(file),
      headerLen_(headerLen),
      recordLen_(recordLen),
      perBlock_(static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / recordLen))),
      exclusive_(exclusive),
      blocks_(exclusive ? 32 : 16),
      mappable_(exclusive && file.local()) {}

RecordCache::~RecordCache() { unmap(); }

void RecordCache::unmap() {
    if (map_) ::munmap(map_, mapLen_);
    map_ = nullptr;
    mapFrom_ = mapLen_ = fileSize_ = 0;
}

const char* RecordCache::mapped(std::uint32_t recno) {
    const std::uint64_t end = headerLen_ + std::uint64_t(recno) * recordLen_;
    const std::uint64_t begin = end - recordLen_;
    if (end > fileSize_) {
        // Only bytes the file holds are ever read through the mapping.
        fileSize_ = file_.size();
        if (end > fileSize_) return nullptr;
    }
    if (!map_ || begin < mapFrom_ || end > mapFrom_ + mapLen_) {
        if (map_) ::munmap(map_, mapLen_);
        map_ = nullptr;
        const std::uint64_t from = begin / kWindow * kWindow;  // a multiple of the page size
        const std::uint64_t len = end - from <= kWindow ? kWindow : 2 * kWindow;
        map_ = static_cast<char*>(file_.map(len, false, from));
        if (!map_) {
            mappable_ = false;
            return nullptr;
        }
        mapFrom_ = from;
        mapLen_ = len;
    }
    // The records a few ahead are asked for from memory now, so that the walk does not
    // wait for each in turn (the hardware's own prefetch stops at every page).
    const std::uint64_t ahead = end + std::uint64_t(kPrefetchAhead) * recordLen_;
    if (ahead <= fileSize_ && ahead <= mapFrom_ + mapLen_)
        for (std::uint64_t at = ahead - recordLen_; at < ahead; at += 64) __builtin_prefetch(map_ + (at - mapFrom_));
    return map_ + (begin - mapFrom_);
}

const char* RecordCache::locate(std::uint32_t recno, bool& alone) {
    alone = false;
    if (mappable_) {
        streak_ = recno == last_ + 1 ? streak_ + 1 : 0;
        if (streak_ >= kMappedStreak) {
            if (const char* p = mapped(recno)) {
                last_ = recno;
                return p;
            }
        }
    }
    const std::uint32_t first = (recno - 1) / perBlock_ * perBlock_ + 1;
    Block& b = slotOf(recno);
    auto now = exclusive_ ? std::chrono::steady_clock::time_point{} : std::chrono::steady_clock::now();
    bool fresh = exclusive_ || now - b.readAt < kSharedLife;
    if (b.first == first && recno < first + b.count && fresh) {
        last_ = recno;
        return b.data.data() + std::size_t(recno - first) * recordLen_;
    }
    std::uint32_t distance = recno > last_ ? recno - last_ : last_ - recno;
    bool near = last_ != 0 && distance < 4 * perBlock_;
    last_ = recno;
    if (!near) {
        alone = true;
        return nullptr;
    }
    b.data.resize(std::size_t(perBlock_) * recordLen_);
    std::size_t got = file_.readAt(headerLen_ + std::uint64_t(first - 1) * recordLen_, b.data.data(), b.data.size());
    b.first = first;
    b.count = static_cast<std::uint32_t>(got / recordLen_);
    b.readAt = now;
    if (recno >= first + b.count) return nullptr;
    return b.data.data() + std::size_t(recno - first) * recordLen_;
}

bool RecordCache::read(std::uint32_t recno, char* buf) {
    bool alone = false;
    if (const char* p = locate(recno, alone)) {
        std::memcpy(buf, p, recordLen_);
        return true;
    }
    if (!alone) return false;
    std::size_t got = file_.readAt(headerLen_ + std::uint64_t(recno - 1) * recordLen_, buf, recordLen_);
    return got == recordLen_;  // a record cut short by a crash reads as missing
}

const char* RecordCache::peek(std::uint32_t recno) {
    if (!exclusive_) return nullptr;
    bool alone = false;
    const char* p = locate(recno, alone);
    if (alone) last_ = 0;  // so that read() takes the same decision again
    return p;
}

void RecordCache::written(std::uint32_t recno, const char* buf) {
    const std::uint32_t first = (recno - 1) / perBlock_ * perBlock_ + 1;
    Block& b = slotOf(recno);
    if (b.first == first && recno < first + b.count)
        std::memcpy(b.data.data() + std::size_t(recno - first) * recordLen_, buf, recordLen_);
}

void RecordCache::clear() {
    for (Block& b : blocks_) b.first = 0;
    last_ = 0;
    streak_ = 0;
}

}  // namespace store
