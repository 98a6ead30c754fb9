// The index page cache against a plain map: lookups after inserts, erases and evictions,
// with offsets chosen so that many land on the same slot of the lookup table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "store/PageCache.h"

namespace store {
namespace {

// Every page holds its own offset in its first bytes, so a lookup that returns the wrong
// page shows.
void stamp(PageCache::Page* p) { std::memcpy(p->data, &p->off, sizeof p->off); }

std::uint32_t stamped(const PageCache::Page* p) {
    std::uint32_t v;
    std::memcpy(&v, p->data, sizeof v);
    return v;
}

void expectSame(PageCache& c, const std::map<std::uint32_t, bool>& model, std::uint32_t maxPage) {
    for (std::uint32_t n = 1; n <= maxPage; ++n) {
        std::uint32_t off = n * 1024;
        PageCache::Page* p = c.find(off);
        if (model.count(off)) {
            ASSERT_NE(p, nullptr) << "page at " << off << " lost";
            EXPECT_EQ(p->off, off);
            EXPECT_EQ(stamped(p), off);
        } else {
            EXPECT_EQ(p, nullptr) << "page at " << off << " found after it went";
        }
    }
    EXPECT_EQ(c.size(), model.size());
}

TEST(PageCacheTest, CollidingPagesStayFoundThroughErasesAndGrowth) {
    // Page numbers that are multiples of 512 share their home slot in every table up to
    // 512 slots, so erasing from the middle of a long probe chain is exercised.
    PageCache c(100000);
    std::map<std::uint32_t, bool> model;
    const std::uint32_t maxPage = 512 * 64;
    for (std::uint32_t k = 1; k <= 64; ++k) {
        PageCache::Page* p = c.insert(k * 512 * 1024, false);
        stamp(p);
        model[k * 512 * 1024] = true;
    }
    for (std::uint32_t n = 1; n <= 300; ++n) {
        PageCache::Page* p = c.insert(n * 1024, false);
        stamp(p);
        model[p->off] = true;
    }
    // Every third colliding page goes, then the rest must still be found.
    for (std::uint32_t k = 1; k <= 64; k += 3) {
        PageCache::Page* p = c.find(k * 512 * 1024);
        ASSERT_NE(p, nullptr);
        c.erase(p);
        model.erase(k * 512 * 1024);
    }
    expectSame(c, model, maxPage + 1);
}

TEST(PageCacheTest, RandomWorkMatchesAMapAndKeepsDirtyPages) {
    std::mt19937 rng(12345);
    PageCache c(200);
    std::map<std::uint32_t, bool> model;  // offset -> dirty
    const std::uint32_t maxPage = 4096;
    for (int step = 0; step < 20000; ++step) {
        // Offsets drawn from a few page numbers spaced by powers of two, so they collide.
        std::uint32_t n = 1 + (rng() % 64) * 64 + (rng() % 4);
        std::uint32_t off = n * 1024;
        int op = static_cast<int>(rng() % 10);
        if (op < 6) {
            if (model.count(off)) {
                ASSERT_NE(c.find(off), nullptr);
                continue;
            }
            bool evicting = c.size() >= 200;
            PageCache::Page* p = c.insert(off, true);
            if (evicting) {
                // The page reused held something else; it is no longer to be found.
                for (auto it = model.begin(); it != model.end();) {
                    if (!c.find(it->first)) {
                        EXPECT_FALSE(it->second) << "a dirty page was evicted";
                        it = model.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            stamp(p);
            p->dirty = rng() % 8 == 0;
            model[off] = p->dirty;
        } else if (op < 8) {
            PageCache::Page* p = c.find(off);
            ASSERT_EQ(p != nullptr, model.count(off) == 1);
            if (p) {
                c.erase(p);
                model.erase(off);
            }
        } else if (op == 8) {
            c.setLimit(50 + rng() % 200);
            c.trim();
            for (auto it = model.begin(); it != model.end();) {
                if (!c.find(it->first)) {
                    EXPECT_FALSE(it->second) << "a dirty page was trimmed";
                    it = model.erase(it);
                } else {
                    ++it;
                }
            }
            c.setLimit(200);
        } else {
            // Dirty pages are written out now and then.
            for (auto& [o, dirty] : model) {
                if (dirty && rng() % 2) {
                    c.find(o)->dirty = false;
                    dirty = false;
                }
            }
        }
        if (step % 1000 == 0) expectSame(c, model, maxPage + 4);
    }
    expectSame(c, model, maxPage + 4);
    c.clear();
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.find(1024), nullptr);
}

}  // namespace
}  // namespace store
