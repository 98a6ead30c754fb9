// A weighing reported saved survives a power cut. A helper process works on the weighing
// table (a weigh-in, its weigh-out and a one-step weighing; or a replacing pack) while the file layer's hook plays the
// power cut at each of its writes in turn and after its last report: everything written since the last flush of its
// file is held back, and the disk keeps any subset of it, whole or torn at sector boundaries. For many such subsets at
// each cut, the next opening must find every save the process reported done, every other save whole or absent, every
// other record as it was and both indexes sound.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SampleWeighings.h"
#include "TempDir.h"
#include "Workers.h"
#include "store/FaultHook.h"
#include "store/FieldCodec.h"
#include "store/IndexCheck.h"
#include "store/Table.h"

using storetest::Layout;
using storetest::openWData;
using storetest::trimmed;
using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

// Random subsets tried at each cut, besides none and all of the held-back writes.
constexpr std::uint64_t kSubsets = 10;

// The flushes are played by the hook, not waited for: the files live in memory when they can.
std::string memoryFolder() {
    struct stat st;
    return ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

// Every file of a folder by name.
std::map<std::string, std::string> folderFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            struct stat st;
            if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files[name] = TempDir::read(dir + "/" + name);
        }
        ::closedir(d);
    }
    return files;
}

void putFolder(const std::string& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : folderFiles(dir))
        if (!files.count(name)) std::remove((dir + "/" + name).c_str());
    for (const auto& [name, bytes] : files) TempDir::write(dir + "/" + name, bytes);
}

class PowerCutTest : public ::testing::Test {
protected:
    void prepare(const Layout& l) {
        storetest::makeSampleWeighings(work.path(), l);
        start = before = folderFiles(work.path());
        records = static_cast<std::uint32_t>(l.records);
    }

    // The worker's lines and exit status, with the power cut at write `n` (0: counting).
    int run(const std::string& what, long n, std::vector<std::string>& lines) {
        putFolder(work.path(), start);
        std::remove(dump().c_str());
        testsupport::ChildProcess w({"/usr/bin/env", n ? "TS_FAULT=cut@" + std::to_string(n) : "TS_FAULT=count",
                                     "TS_FAULT_DUMP=" + dump(), storetest::kWorker, "cut", work.path(), what});
        EXPECT_TRUE(w.started());
        return w.finish(lines, 60);
    }
    std::string dump() const { return side / "cut.dump"; }

    // Cuts the work at each of its writes and after its end; at each, tries the subsets
    // of what was held back and checks the table with `check(reported, what)`.
    template <class Check>
    void cutEverywhere(const std::string& work, std::size_t saves, const Check& check,
                       std::uint64_t subsets = kSubsets) {
        std::vector<std::string> lines;
        ASSERT_EQ(run(work, 0, lines), 0);
        long writes = 0;
        for (const std::string& l : lines)
            if (l.rfind("events ", 0) == 0) writes = std::stol(l.substr(7));
        ASSERT_GT(writes, 0);
        // The count varies a little from run to run (an index lock kept between saves or
        // taken afresh), so the last cut comes after the end whatever the count.
        constexpr long kAfterEnd = 1L << 40;
        for (long n = 1; n <= writes + 1; ++n) {
            if (n == writes + 1) n = kAfterEnd;
            lines.clear();
            ASSERT_EQ(run(work, n, lines), fault::kCutExit) << work << " cut at write " << n;
            std::vector<std::string> reported;
            for (const std::string& l : lines)
                if (l.rfind("saved ", 0) == 0) reported.push_back(l.substr(6));
            if (n == kAfterEnd) {
                std::string said;
                for (const std::string& l : lines) said += l + "; ";
                EXPECT_EQ(reported.size(), saves) << work << ": the cut after its end: " << said;
            }
            const auto atCut = folderFiles(this->work.path());
            const auto held = fault::readCut(dump());
            for (std::uint64_t seed = 0; seed < 2 + subsets; ++seed) {
                putFolder(this->work.path(), atCut);
                fault::applyCut(held, seed < 2 ? seed : seed * 7919 + static_cast<std::uint64_t>(n));
                std::string what = work + ", cut at write " + std::to_string(n) + " of " + std::to_string(writes) +
                                   ", subset " + std::to_string(seed);
                try {
                    check(reported, what);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << what << ": " << e.what();
                }
                if (::testing::Test::HasFailure()) return;  // one case says it; the rest would repeat it
            }
        }
    }

    // Both indexes sound and holding every record.
    static void expectSoundIndexes(Table& t, const std::string& what) {
        for (int o = 1; o <= 2; ++o) {
            IndexCheckResult r = checkIndex(t, o);
            EXPECT_TRUE(r.ok) << what << " order " << o << ": " << (r.problems.empty() ? "" : r.problems[0]);
            EXPECT_EQ(r.entries, t.recCount()) << what << " order " << o;
        }
    }
    // Record r as record `was` was before the work.
    void expectAsBefore(Table& t, std::uint32_t r, std::uint32_t was, const std::string& what) {
        const std::string& table = before.at("WData.dbf");
        const std::size_t len = t.dbf().recordLen();
        std::string expected = table.substr(t.dbf().headerLen() + std::size_t(was - 1) * len, len);
        t.goTo(r);
        ASSERT_EQ(std::string(t.record(), len), expected) << what << ": record " << r;
    }

    TempDir work{"ts-cut", memoryFolder()}, side{"ts-cut", memoryFolder()};
    std::map<std::string, std::string> before;  // the folder as prepared
    std::map<std::string, std::string> start;   // ... and as each run of the worker finds it
    std::uint32_t records = 0;
};

bool contains(const std::vector<std::string>& v, const char* s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

const Layout kLayouts[] = {
    {"a full root page of dates", 26, false},  // the weigh-in splits the root
    {"pages on the free list", 240, true},     // index changes take freed pages
};

}  // namespace

TEST_F(PowerCutTest, EveryWeighingReportedSavedIsThereAndTheIndexesSound) {
    for (const Layout& l : kLayouts) {
        start.clear();
        prepare(l);
        cutEverywhere("weighings", 3, [&](const std::vector<std::string>& reported, const std::string& cut) {
            const std::string what = std::string(l.name) + ", " + cut;
            auto t = openWData(work.path());
            const std::uint32_t n = t->recCount();
            ASSERT_GE(n, records) << what;
            ASSERT_LE(n, records + 2) << what;
            EXPECT_EQ(t->dbf().header().storedCount, n) << what;
            if (contains(reported, "in")) ASSERT_GE(n, records + 1) << what << ": the weigh-in is lost";
            if (contains(reported, "one")) ASSERT_EQ(n, records + 2) << what << ": the one-step weighing is lost";
            t->setOrder(0);
            for (std::uint32_t r = 1; r <= records; ++r) expectAsBefore(*t, r, r, what);
            if (n >= records + 1) {
                // The weigh-in, weighed out whole or not at all.
                t->goTo(records + 1);
                EXPECT_EQ(trimmed(t->get("TICKET1")), "IN00000001") << what;
                EXPECT_EQ(t->get("W1").intValue(), 31000) << what;
                const bool out = trimmed(t->get("STAT")) == "2";
                if (contains(reported, "out")) EXPECT_TRUE(out) << what << ": the weigh-out is lost";
                EXPECT_EQ(trimmed(t->get("TICKET2")), out ? "OUT0000001" : "") << what;
                EXPECT_EQ(t->get("W2").intValue(), out ? 12000 : 0) << what;
                EXPECT_EQ(t->get("TMOUT").str(), out ? "08:30:00" : "        ") << what;
            }
            if (n == records + 2) {
                t->goTo(records + 2);
                EXPECT_EQ(trimmed(t->get("TICKET1")), "ONE0000001") << what;
                EXPECT_EQ(trimmed(t->get("TICKET2")), "ONE0000001") << what;
                EXPECT_EQ(t->get("W2").intValue(), 9000) << what;
            }
            expectSoundIndexes(*t, what);
            // The weighings are found by their keys as they now stand.
            if (n >= records + 1) {
                t->goTo(records + 1);
                const std::string key = t->currentKey(1);
                t->setOrder(1);
                EXPECT_TRUE(t->seek(Value::text(key))) << what;
            }
        });
        if (HasFailure()) return;
    }
}

// The power fails during a weigh-in, with all that was written kept, so the table holds a
// half-written save and its note; then it fails again while the next station undoes that
// save and weighs in: what the undoing wrote must be on disk before its note goes.
TEST_F(PowerCutTest, ASaveUndoneAfterACutIsUndoneForGoodWhenThePowerFailsAgain) {
    prepare(kLayouts[0]);
    std::vector<std::string> lines;
    ASSERT_EQ(run("weighings", 0, lines), 0);
    // The events of the weigh-in (about a third of the three saves').
    long events = 0;
    for (const std::string& l : lines)
        if (l.rfind("events ", 0) == 0) events = std::stol(l.substr(7)) / 3;
    ASSERT_GT(events, 2);
    for (long first = 2; first <= events; ++first) {
        start = before;
        lines.clear();
        ASSERT_EQ(run("weighings", first, lines), fault::kCutExit);
        fault::applyCut(fault::readCut(dump()), 1);
        start = folderFiles(work.path());
        cutEverywhere(
            "again", 1,
            [&](const std::vector<std::string>& reported, const std::string& cut) {
                const std::string what = "first cut at " + std::to_string(first) + ", " + cut;
                auto t = openWData(work.path());
                const std::uint32_t n = t->recCount();
                ASSERT_GE(n, records) << what;
                ASSERT_LE(n, records + 2) << what;
                t->setOrder(0);
                for (std::uint32_t r = 1; r <= records; ++r) expectAsBefore(*t, r, r, what);
                bool again = false;
                for (std::uint32_t r = records + 1; r <= n; ++r) {
                    t->goTo(r);
                    const std::string ticket = trimmed(t->get("TICKET1"));
                    again = again || ticket == "AGAIN00001";
                    EXPECT_TRUE(ticket == "AGAIN00001" || (ticket == "IN00000001" && t->get("W1").intValue() == 31000))
                        << what << ": record " << r << " " << ticket;
                }
                if (contains(reported, "again")) EXPECT_TRUE(again) << what << ": the weigh-in is lost";
                expectSoundIndexes(*t, what);
            },
            4);
        if (HasFailure()) return;
    }
}

TEST_F(PowerCutTest, AReplacingPackLeavesTheOldTableOrTheNewOneWhole) {
    storetest::makeSampleWeighings(work.path(), {"a packed table", 30, false});
    {
        auto t = openWData(work.path());
        for (std::uint32_t r = 3; r <= 30; r += 3) {
            t->goTo(r);
            ASSERT_TRUE(t->lockCurrent());
            t->deleteRecord();
            t->commit();
            t->unlock();
        }
    }
    start = before = folderFiles(work.path());
    records = 30;
    cutEverywhere("pack", 1, [&](const std::vector<std::string>& reported, const std::string& what) {
        auto t = openWData(work.path());
        const std::uint32_t kept = records - records / 3;
        const std::uint32_t n = t->recCount();
        if (contains(reported, "pack")) ASSERT_EQ(n, kept) << what << ": the pack is lost";
        ASSERT_TRUE(n == records || n == kept) << what << ": " << n << " records";
        t->setOrder(0);
        if (n == records) {
            for (std::uint32_t r = 1; r <= records; ++r) expectAsBefore(*t, r, r, what);
        } else {
            std::uint32_t r = 1;
            for (std::uint32_t was = 1; was <= records; ++was)
                if (was % 3 != 0) expectAsBefore(*t, r++, was, what);
        }
        expectSoundIndexes(*t, what);
    });
}
