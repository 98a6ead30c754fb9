#pragma once
// The cache of NTX pages of one open index: a fixed-size pool of 1024-byte pages found
// by file offset through an open-addressing table, with CLOCK replacement (a hit only
// sets a bit, so the hot path touches no list). Dirty pages are never evicted. The table
// holds each page's offset beside its pointer, so a probe that misses reads no page.
#include <cstdint>
#include <memory>
#include <vector>

namespace store {

class PageCache {
public:
    struct Page {
        std::uint32_t off = 0;
        bool dirty = false;
        bool ref = false;
        std::uint8_t* data = nullptr;  // 1024 bytes in a large block of page data
    };

    explicit PageCache(std::size_t limit) : limit_(limit) {}
    ~PageCache() { freeChunks(); }
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    Page* find(std::uint32_t off) {
        if (table_.empty()) return nullptr;
        std::size_t mask = table_.size() - 1;
        for (std::size_t i = hash(off) & mask;; i = (i + 1) & mask) {
            const Slot& s = table_[i];
            if (!s.page) return nullptr;
            if (s.off == off) {
                if (!s.page->ref) s.page->ref = true;
                return s.page;
            }
        }
    }
    // A page for `off`, which must not be cached yet. When the cache is full and
    // `mayEvict`, a clean page not used lately makes room.
    Page* insert(std::uint32_t off, bool mayEvict);
    // Takes a page out (after a failed read).
    void erase(Page* p);
    // Evicts clean pages down to the limit.
    void trim();
    void clear();
    std::size_t size() const { return ring_.size(); }
    void setLimit(std::size_t limit) { limit_ = limit; }

private:
    static std::size_t hash(std::uint32_t off) { return static_cast<std::size_t>((off >> 10) * 0x9E3779B1u); }
    Page* victim();
    void unmap(Page* p);
    void map(Page* p);
    void grow();

    std::size_t limit_;
    struct Chunk {
        std::unique_ptr<Page[]> pages;
        std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
    };
    void freeChunks();
    std::vector<Chunk> chunks_;
    std::vector<Page*> free_;
    std::vector<Page*> ring_;  // every cached page, swept by the clock hand
    std::size_t hand_ = 0;
    struct Slot {
        std::uint32_t off = 0;
        Page* page = nullptr;  // null: empty
    };
    std::vector<Slot> table_;  // open addressing, power of two, at most half full
};

}  // namespace store
