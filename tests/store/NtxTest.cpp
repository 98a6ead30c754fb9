/*
 * Tests the NTX index's page format and its maintenance: the number of keys a page holds, the byte
 * layout of a page, bottom-up builds over record counts chosen around page boundaries, the key
 * sorter that spills runs to disk, unique indexes, random inserts and deletes checked against an
 * in-memory model, and damaged files. The entries helper walks an index through its cursor in
 * either direction. The checkShape helper checks that every leaf lies at one depth. The build test
 * also checks the file size against pagesFor from IndexSizes.h.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "IndexSizes.h"
#include "TempDir.h"
#include "store/IndexCheck.h"
#include "store/KeySorter.h"
#include "store/NtxFile.h"
#include "store/Table.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;

namespace {

// Builds a key of len characters where the first one to three are letters drawn from alphabet
// letters starting at 'A', and the rest are blanks. Keys therefore repeat often: with alphabet 4
// there are at most 4 + 16 + 64 = 84 different keys.
std::string randomKey(std::mt19937& rng, int len, int alphabet) {
    std::string k(static_cast<std::size_t>(len), ' ');
    int used = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < used; ++i) k[static_cast<std::size_t>(i)] = static_cast<char>('A' + rng() % alphabet);
    return k;
}

// Every entry of the index, walking forward and, separately, backward.
std::vector<std::pair<std::string, std::uint32_t>> entries(NtxFile& ix, bool backward = false) {
    std::vector<std::pair<std::string, std::uint32_t>> r;
    NtxFile::Cursor c;
    // The backward walk starts at the last entry and is reversed afterwards, so both walks compare
    // against the same ascending list.
    bool ok = backward ? ix.last(c) : ix.first(c);
    while (ok) {
        r.emplace_back(c.key, c.recno);
        ok = backward ? ix.prev(c) : ix.next(c);
    }
    if (backward) std::reverse(r.begin(), r.end());
    return r;
}

// Leaves all at one depth and no page over its limit (loading checks the rest).
void checkShape(NtxFile& ix) {
    int leafDepth = -1;
    // The walk records the depth of the first leaf it reaches and expects every later leaf at that
    // same depth. Branch pages below the root must hold at least one key, while the root may hold
    // none.
    std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t page, int depth) {
        std::vector<std::uint8_t> d(ix.pageAt(page), ix.pageAt(page) + kNtxPage);
        int n = NtxPageLayout::count(d.data());
        if (ix.layout().leaf(d.data())) {
            if (leafDepth < 0) leafDepth = depth;
            EXPECT_EQ(depth, leafDepth);
            return;
        }
        if (depth > 0) {
            EXPECT_GE(n, 1);
        }
        // A branch page with n keys has n + 1 children, at positions 0 through n.
        for (int i = 0; i <= n; ++i) walk(ix.layout().child(d.data(), i), depth + 1);
    };
    ix.beginRead();
    walk(ix.header().root, 0);
    ix.endRead();
}

}  // namespace

// Pins the number of keys a page holds for each listed key size, from 1 byte up to 256, where only
// two fit.
TEST(NtxFormat, KeysPerPageAsTheDriverComputesThem) {
    struct Case {
        int key, max;
    } cases[] = {{10, 50}, {8, 54}, {20, 32}, {21, 30}, {26, 26}, {1, 90}, {256, 2}, {200, 2}, {100, 8}};
    for (const Case& c : cases) EXPECT_EQ(ntxMaxKeys(c.key), c.max) << c.key;
}

TEST(NtxFormat, AFilledPageIsTheBytesOfInsertsAtTheEnd) {
    // A page split fills its two halves at once; the bytes must be those that inserting
    // the keys one by one gives, which other programs have always read.
    std::mt19937 rng(7);
    for (int ks : {8, 26, 255}) {
        // The stride is the key size plus 8: each item holds a 32-bit value, a 32-bit record
        // number, then the key. insertAt takes the key, the record number and that first value, in
        // that order.
        NtxPageLayout L{ntxMaxKeys(ks), ks, ks + 8};
        const std::size_t stride = static_cast<std::size_t>(ks) + 8;
        for (int n : {0, 1, L.maxKeys / 2, L.maxKeys}) {
            // One spare byte keeps the buffer non-empty when n is 0. The random bytes leave the
            // keys in arbitrary order, which fill must copy exactly as given.
            std::vector<std::uint8_t> items(stride * static_cast<std::size_t>(n) + 1);
            for (auto& b : items) b = static_cast<std::uint8_t>(rng());
            std::uint8_t one[kNtxPage], all[kNtxPage];
            // Both pages start filled with 0xEE, so any byte that init or fill leaves alone must
            // also match.
            std::memset(one, 0xEE, sizeof one);
            std::memset(all, 0xEE, sizeof all);
            L.init(one);
            // Each item is inserted at the end, at position j, to build the reference page.
            for (int j = 0; j < n; ++j) {
                const std::uint8_t* it = items.data() + stride * static_cast<std::size_t>(j);
                L.insertAt(one, j, it + 8, ntxRd32(it + 4), ntxRd32(it));
            }
            L.fill(all, items.data(), n, stride);
            EXPECT_EQ(std::memcmp(one, all, kNtxPage), 0) << "key size " << ks << ", " << n << " keys";
            if (n > 0) {
                const std::uint8_t* last = items.data() + stride * static_cast<std::size_t>(n - 1);
                EXPECT_EQ(L.recno(all, n - 1), ntxRd32(last + 4));
            }
        }
    }
}

TEST(NtxBuild, EveryShapeOfTreeIsSoundAndInOrder) {
    TempDir dir;
    DbfFile::create(dir / "t.dbf", {{"K", 'C', 40}, {"N", 'N', 5, 0}});
    std::mt19937 rng(7);
    const int m = ntxMaxKeys(40);  // 18 keys a page: deep trees from few records
    // The counts straddle page boundaries at 18 keys a page. 18 fits one leaf, and 19 and 20 force
    // a split. 342 is the most two levels hold (pagesFor gives 19 leaves plus a root, 20 pages),
    // while 361 needs a third level (23 pages).
    for (std::uint32_t n : {0u, 1u, 18u, 19u, 20u, 37u, 38u, 342u, 361u, 1000u, 6000u}) {
        auto t = Table::open(dir / "t", OpenMode{false, false});
        // zap empties the table so each count starts from no records; the rng stream carries on
        // across counts.
        t->zap();
        std::vector<std::pair<std::string, std::uint32_t>> want;
        for (std::uint32_t i = 1; i <= n; ++i) {
            ASSERT_TRUE(t->append());
            std::string k = randomKey(rng, 40, 4);
            t->put("K", xbase::Value::text(k));
            want.emplace_back(k, i);
        }
        t->createIndex(dir / "t", "K");
        // A stable sort keeps equal keys in record order, the order the built index must give
        // them.
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(entries(t->index(1)), want) << n;
        EXPECT_EQ(entries(t->index(1), true), want) << n;
        IndexCheckResult r = checkIndex(*t, 1);
        EXPECT_TRUE(r.ok) << n << ": " << (r.problems.empty() ? "" : r.problems[0]);
        checkShape(t->index(1));
        // A freshly built index carries version 1.
        EXPECT_EQ(t->index(1).header().version, 1);
        t->close();
        // The file holds one page more than pagesFor gives. For n = 19: p = (19 + 1 + 18) / 19 = 2
        // leaves, plus pagesFor(1) = 1 root, makes 3 pages, so the file has 4. For n = 0 the file
        // has 2 pages.
        EXPECT_EQ(fileSize(dir / "t.ntx"), kNtxPage * (1 + pagesFor(n, m))) << n;
    }
}

// Past the memory budget the pairs are sorted in runs, written by a second thread while
// the next run gathers, and merged: the order is the same as one sort in memory, for
// counts on either side of a run's size, both directions, and on a second drain.
TEST(NtxBuild, KeysBeyondTheMemoryBudgetAreSortedInRunsAndMerged) {
    TempDir dir;
    std::mt19937 rng(11);
    for (bool descend : {false, true}) {
        for (std::uint32_t n : {0u, 1023u, 1024u, 1025u, 2048u, 7001u}) {
            // Counts of 1023, 1024 and 1025 sit on either side of one run and 2048 is exactly two
            // runs. 7001 gives six full runs and a partial one.
            KeySorter sorter(12, descend, 0, dir.path());  // the smallest run: 1024 pairs
            std::vector<std::pair<std::string, std::uint32_t>> want;
            for (std::uint32_t r = 1; r <= n; ++r) {
                std::string k = randomKey(rng, 12, 5);
                sorter.add(reinterpret_cast<const std::uint8_t*>(k.data()), r);
                want.emplace_back(k, r);
            }
            // The stable sort keeps equal keys in the order they were added. So in the descending
            // case, records with equal keys still come out in ascending record order.
            std::stable_sort(want.begin(), want.end(), [descend](const auto& a, const auto& b) {
                return descend ? a.first > b.first : a.first < b.first;
            });
            // Draining twice must give the same pairs both times, so a drain leaves the sorted
            // data in place.
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<std::pair<std::string, std::uint32_t>> got;
                sorter.drain([&](const std::uint8_t* key, std::uint32_t recno) {
                    got.emplace_back(std::string(reinterpret_cast<const char*>(key), 12), recno);
                });
                EXPECT_EQ(got, want) << "descend " << descend << ", " << n << " pairs, drain " << pass + 1;
            }
        }
    }
}

TEST(NtxBuild, UniqueKeepsTheFirstRecordOfEachKey) {
    TempDir dir;
    DbfFile::create(dir / "u.dbf", {{"K", 'C', 3}});
    auto t = Table::open(dir / "u", OpenMode{false, false});
    // Records 1 to 5 get the keys B, A, B, C, A.
    for (const char* k : {"B", "A", "B", "C", "A"}) {
        ASSERT_TRUE(t->append());
        t->put("K", xbase::Value::text(k));
    }
    // Built with the last argument true, each key keeps only its first record: A maps to 2, B to 1
    // and C to 4.
    t->createIndex(dir / "u", "K", nullptr, true);
    auto e = entries(t->index(1));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].second, 2u);
    EXPECT_EQ(e[1].second, 1u);
    EXPECT_EQ(e[2].second, 4u);
    // A key already there is not added again.
    t->goTo(4);
    t->put("K", xbase::Value::text("A"));
    t->flush();
    EXPECT_EQ(entries(t->index(1)).size(), 2u);
}

TEST(NtxUpdate, RandomInsertsAndDeletesMatchAModel) {
    TempDir dir;
    NtxHeader h = makeNtxHeader("K", 40, 0, false, false);
    auto ix = NtxFile::create(dir / "m.ntx", h, false);
    ix->setCacheLimit(16);  // pages come and go from the cache too
    std::mt19937 rng(11);
    // The model: entries ordered by key, equal keys by the time they were added.
    struct Entry {
        std::string key;
        std::uint64_t seq;
        std::uint32_t recno;
    };
    std::vector<Entry> model;
    std::uint64_t seq = 0;
    std::uint32_t nextRec = 1;
    // Gives the entries in the order the index must hold them, by key and then by insertion
    // sequence for equal keys, as pairs of key and record number.
    auto sortedModel = [&] {
        std::vector<Entry> m = model;
        std::sort(m.begin(), m.end(),
                  [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.seq < b.seq; });
        std::vector<std::pair<std::string, std::uint32_t>> r;
        for (const Entry& e : m) r.emplace_back(e.key, e.recno);
        return r;
    };
    std::uint64_t biggest = 0;
    for (int round = 0; round < 40; ++round) {
        // Rounds 0 to 19 grow (three inserts in four), rounds 20 to 29 shrink (one insert in four)
        // and rounds 30 to 39 grow again. An empty model always inserts.
        bool grow = round < 20 || round >= 30;
        for (int i = 0; i < 150; ++i) {
            bool insert = model.empty() || (grow ? rng() % 4 != 0 : rng() % 4 == 0);
            if (insert) {
                std::string k = randomKey(rng, 40, 3);
                // An update with no old key inserts. An update with no new key deletes the pair of
                // that key and record number, and returns whether the pair was found.
                ix->update(nullptr, reinterpret_cast<const std::uint8_t*>(k.data()), nextRec);
                model.push_back({k, seq++, nextRec++});
            } else {
                std::size_t at = rng() % model.size();
                ASSERT_TRUE(
                    ix->update(reinterpret_cast<const std::uint8_t*>(model[at].key.data()), nullptr, model[at].recno));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        auto want = sortedModel();
        ASSERT_EQ(entries(*ix), want) << "round " << round;
        ASSERT_EQ(entries(*ix, true), want) << "round " << round;
        checkShape(*ix);
        // The file size at the end of the first growth is kept to compare with the size after
        // regrowth.
        if (round == 19) biggest = fileSize(dir / "m.ntx");
        if (round == 29) {
            // After the shrinking rounds, the reloaded header's nextFree must be non-zero.
            ix->reload();
            EXPECT_NE(ix->header().nextFree, 0u);  // shrinking freed pages
        }
    }
    // Freed pages were used again when it grew back to the same size.
    EXPECT_LE(fileSize(dir / "m.ntx"), biggest * 11 / 10);
    // A missing entry is reported, not invented.
    std::string k(40, 'Z');
    EXPECT_FALSE(ix->update(reinterpret_cast<const std::uint8_t*>(k.data()), nullptr, 999999));
    // The version went up once per update.
    ix->reload();
    // 40 rounds of 150 make 6000 updates, so a version above 1000 is a loose lower bound.
    EXPECT_GT(ix->header().version, 1000);
}

TEST(NtxFile, DamagedFilesGiveClearErrors) {
    TempDir dir;
    DbfFile::create(dir / "d.dbf", {{"K", 'C', 10}});
    {
        auto t = Table::open(dir / "d", OpenMode{false, false});
        // With 10-character keys a page holds 50 (per the table in
        // KeysPerPageAsTheDriverComputesThem), so 300 keys need more than one page.
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(t->append());
            t->put("K", xbase::Value::text(std::to_string(i)));
        }
        t->createIndex(dir / "d", "K");
    }
    // The intact file is read once, and each damage starts from a fresh copy of these bytes.
    std::vector<std::uint8_t> good(fileSize(dir / "d.ntx"));
    {
        FILE* f = std::fopen((dir / "d.ntx").c_str(), "rb");
        ASSERT_EQ(std::fread(good.data(), 1, good.size(), f), good.size());
        std::fclose(f);
    }
    struct Damage {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    } damages[] = {
        {"truncated header", [](auto& b) { b.resize(500); }},
        {"truncated pages", [](auto& b) { b.resize(b.size() - 1500); }},
        {"bad type",
         [](auto& b) {
             b[0] = 0x41;
             b[1] = 0x41;
         }},
        {"compound file", [](auto& b) { b[1] = 0x80; }},
        {"key size 0",
         [](auto& b) {
             b[14] = 0;
             b[15] = 0;
         }},
        {"too many keys a page", [](auto& b) { b[18] = 200; }},
        {"root not a page", [](auto& b) { b[4] = 0x10; }},
        {"root past the end", [](auto& b) { b[6] = 0x7F; }},
        {"page key count", [](auto& b) { b[2048] = 0xFF; }},
        {"page offset",
         [](auto& b) {
             b[2048 + 2] = 0xFF;
             b[2048 + 3] = 0x03;
         }},
        {"child loop",
         [](auto& b) {
             // Make every child pointer of the root point at the root itself.
             std::uint32_t root = b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24;
             // The root page begins with its key count, followed by a table of 16-bit
             // little-endian item offsets. The first four bytes at each item offset are
             // overwritten with the root's own offset.
             int n = b[root] | b[root + 1] << 8;
             for (int i = 0; i <= n; ++i) {
                 int off = b[root + 2 + 2 * i] | b[root + 3 + 2 * i] << 8;
                 for (int k = 0; k < 4; ++k) b[root + off + k] = static_cast<std::uint8_t>(root >> (8 * k));
             }
         }},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> b = good;
        d.apply(b);
        FILE* f = std::fopen((dir / "d.ntx").c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        // Any step may throw: opening, attaching the index, walking (capped at 1000 steps in case
        // a damaged tree loops) or seeking.
        try {
            auto t = Table::open(dir / "d", OpenMode{true, false});
            t->addIndex(dir / "d");
            int n = 0;
            for (t->goTop(); !t->eof() && n < 1000; t->skip()) ++n;
            t->seek(xbase::Value::text("15"));
            ADD_FAILURE() << d.what << ": no error";
        } catch (const xbase::Error& e) {
            // Every kind of damage must surface as a corruption error whose text names d.ntx.
            EXPECT_EQ(e.genCode, xbase::EG_CORRUPTION) << d.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("d.ntx"), std::string::npos) << d.what;
        }
    }
}
