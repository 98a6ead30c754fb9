/*
 * Hands out 1024-byte page slots carved from blocks mapped from the system, finds them by offset
 * through an open-addressing table kept by map() and unmap(), and keeps every cached page once on
 * ring_, where victim()'s clock hand picks pages to reuse. Pages taken out wait on free_; memory
 * goes back only through clear() or the destructor.
 */
#include "store/PageCache.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace store {

namespace {
// Page data comes in blocks of 2 MB, offered to the kernel as huge pages: a walk over a
// large cache then misses the TLB far less often.
constexpr std::size_t kChunkBytes = 2u << 20;
// 2048 pages of 1024 bytes per 2 MB block.
constexpr std::size_t kChunk = kChunkBytes / 1024;
constexpr std::size_t kFirstChunk = 64;  // small indexes need no 2 MB block
}  // namespace

void PageCache::freeChunks() {
    for (Chunk& c : chunks_) ::munmap(c.data, c.bytes);
    chunks_.clear();
}

// Doubles the table (64 slots at first), placing every page again under the new mask; insert()
// calls it so the table stays at most half full, e.g. the 33rd page of a 64-slot table makes it
// 128.
void PageCache::grow() {
    std::size_t n = table_.empty() ? 64 : table_.size() * 2;
    std::vector<Slot> old;
    old.swap(table_);
    table_.assign(n, Slot{});
    for (const Slot& s : old)
        if (s.page) map(s.page);
}

void PageCache::map(Page* p) {
    std::size_t mask = table_.size() - 1;
    std::size_t i = hash(p->off) & mask;
    while (table_[i].page) i = (i + 1) & mask;
    table_[i] = Slot{p->off, p};
}

void PageCache::unmap(Page* p) {
    std::size_t mask = table_.size() - 1;
    std::size_t i = hash(p->off) & mask;
    while (table_[i].page != p) i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe chain unbroken.
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        const Slot q = table_[j];
        if (!q.page) break;
        std::size_t home = hash(q.off) & mask;
        // An entry whose home lies cyclically in (i, j] may stay; any other moves into the hole.
        // With mask 7 and i=6, j=1: homes 7 and 0 stay, home 5 moves.
        bool between = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (!between) {
            table_[i] = q;
            i = j;
        }
    }
    table_[i] = Slot{};
}

PageCache::Page* PageCache::victim() {
    std::size_t n = ring_.size();
    // Two sweeps, since the first may only clear bits. Dirty pages are passed with their bit kept;
    // nullptr when every page is dirty or none is cached. hand_ stays on the page returned.
    for (std::size_t k = 0; k < 2 * n; ++k) {
        if (hand_ >= n) hand_ = 0;
        Page* p = ring_[hand_];
        if (!p->dirty) {
            if (!p->ref) return p;
            p->ref = false;
        }
        ++hand_;
    }
    return nullptr;
}

PageCache::Page* PageCache::insert(std::uint32_t off, bool mayEvict) {
    Page* p = nullptr;
    if (mayEvict && ring_.size() >= limit_) {
        p = victim();
        if (p) unmap(p);  // reused in place: it keeps its place on the ring
    }
    if (!p) {
        if (free_.empty()) {
            std::size_t n = chunks_.empty() ? kFirstChunk : kChunk;
            Chunk c;
            c.bytes = n * 1024;
            void* mem = ::mmap(nullptr, c.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mem == MAP_FAILED) throw std::bad_alloc();
            if (n == kChunk) ::madvise(mem, c.bytes, MADV_HUGEPAGE);
            c.data = static_cast<std::uint8_t*>(mem);
            c.pages.reset(new Page[n]);
            for (std::size_t i = 0; i < n; ++i) {
                // Pushed last page first, so they are handed out in address order.
                Page* pg = &c.pages[n - 1 - i];
                pg->data = c.data + (n - 1 - i) * 1024;
                free_.push_back(pg);
            }
            chunks_.push_back(std::move(c));
        }
        p = free_.back();
        free_.pop_back();
        ring_.push_back(p);
        if (ring_.size() * 2 > table_.size()) grow();
    }
    p->off = off;
    p->dirty = false;
    p->ref = true;
    map(p);
    return p;
}

void PageCache::erase(Page* p) {
    unmap(p);
    auto it = std::find(ring_.begin(), ring_.end(), p);
    if (it != ring_.end()) {
        std::size_t at = static_cast<std::size_t>(it - ring_.begin());
        ring_[at] = ring_.back();
        ring_.pop_back();
        if (hand_ > ring_.size()) hand_ = 0;
    }
    free_.push_back(p);
}

void PageCache::trim() {
    while (ring_.size() > limit_) {
        Page* p = victim();
        if (!p) return;
        unmap(p);
        // victim() left hand_ on p; the last page takes that place and is looked at next.
        std::size_t at = hand_;
        ring_[at] = ring_.back();
        ring_.pop_back();
        free_.push_back(p);
    }
}

void PageCache::clear() {
    ring_.clear();
    free_.clear();
    freeChunks();
    table_.clear();
    hand_ = 0;
}

}  // namespace store
