// A save is whole or absent whatever instant stops it. A helper process saves one
// weighing (a new record, or new key fields for an existing one) on a shared table with
// both indexes open, while the file layer's fault hook kills it, or fills the disk, at
// each write of that save in turn. Afterwards the next opening of the table finds the
// weighing complete or not there at all, every other record as it was, and both indexes
// sound; a process that fails a save for want of disk space says so and saves the next
// weighing whole. The tables are laid out so that the save splits full pages, the root
// among them, or takes pages from the free list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SampleWeighings.h"
#include "TempDir.h"
#include "store/FieldCodec.h"
#include "store/IndexCheck.h"
#include "store/SaveJournal.h"
#include "store/Schemas.h"
#include "store/Table.h"

using storetest::Layout;
using storetest::openWData;
using storetest::trimmed;
using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/store/store_worker";
const char* const kFiles[] = {"WData.dbf", "wdata.ntx", "wdata2.ntx"};

// What the worker's save writes (StoreWorker.cpp): the fields of a weighing.
struct Weighing {
    const char *ticket, *truck;
    int day;
    const char* time;
    int w1;
};
const Weighing kNew{"NEW0000001", "MM-5000", 15, "12:00:00", 31000};
const Weighing kChanged{"CHG0000001", "AA-0001", 29, "23:59:00", 32000};
const Weighing kAfter{"AFTER00001", "ZZ-9999", 3, "01:02:03", 12345};

bool holds(Table& t, const Weighing& w) {
    return trimmed(t.get("TICKET1")) == w.ticket && trimmed(t.get("TRUCK")) == w.truck &&
           t.get("DAYIN").jdn() == jdnFromYmd(2024, 1, 1) + w.day && t.get("TMIN").str() == w.time &&
           t.get("W1").intValue() == w.w1 && trimmed(t.get("STAT")) == "1" && trimmed(t.get("STAFF")) == "CRASH";
}

class CrashTest : public ::testing::Test {
protected:
    // A table of `l.records` weighings with both indexes built (every page full), as a
    // snapshot of its files.
    void prepare(const Layout& l) {
        storetest::makeSampleWeighings(dir.path(), l);
        for (const char* f : kFiles) snapshot.push_back(TempDir::read(dir / f));
        records = static_cast<std::uint32_t>(l.records);
    }
    void restore() {
        for (std::size_t i = 0; i < std::size(kFiles); ++i) TempDir::write(dir / kFiles[i], snapshot[i]);
        std::remove(SaveJournal::pathFor(dir / "WData.dbf").c_str());
    }
    // Runs the worker to its end: its lines and its exit status.
    int run(const std::string& kind, const std::string& fault, std::vector<std::string>& lines) {
        testsupport::ChildProcess w({kWorker, "save", dir.path(), kind, fault});
        EXPECT_TRUE(w.started());
        return w.finish(lines, 60);
    }
    // The writes of one save, counted by a save that nothing stops (and that is then
    // found whole).
    long writesOfOneSave(const std::string& kind) {
        restore();
        std::vector<std::string> lines;
        EXPECT_EQ(run(kind, "count", lines), 0);
        long writes = 0;
        for (const std::string& l : lines)
            if (l.rfind("writes ", 0) == 0) writes = std::stol(l.substr(7));
        EXPECT_GT(writes, 0) << "no count";
        expectWholeOrAbsent(kind, true, true, kind + " not stopped");
        return writes;
    }
    // The table as the next station finds it: the saved weighing whole or absent (`saved`
    // says which it must be), the weighing saved after a failed save whole when `after`,
    // every other record as before, both indexes sound.
    void expectWholeOrAbsent(const std::string& kind, bool saved, bool after, const std::string& what) {
        auto t = openWData(dir.path());
        const std::uint32_t extra = (kind == "append" && saved ? 1 : 0) + (after ? 1 : 0);
        ASSERT_EQ(t->recCount(), records + extra) << what;
        for (int o = 1; o <= 2; ++o) {
            IndexCheckResult r = checkIndex(*t, o);
            EXPECT_TRUE(r.ok) << what << " order " << o << ": " << (r.problems.empty() ? "" : r.problems[0]);
            EXPECT_EQ(r.entries, t->recCount()) << what;
        }
        const std::string& before = snapshot[0];
        t->setOrder(0);
        for (std::uint32_t r = 1; r <= records; ++r) {
            t->goTo(r);
            bool changedHere = kind == "change" && r == 1 && saved;
            if (changedHere) {
                EXPECT_TRUE(holds(*t, kChanged)) << what;
            } else {
                std::size_t at = t->dbf().headerLen() + std::size_t(r - 1) * t->dbf().recordLen();
                ASSERT_EQ(std::string(t->record(), t->dbf().recordLen()), before.substr(at, t->dbf().recordLen()))
                    << what << ": record " << r << " is not as it was";
            }
        }
        std::uint32_t r = records + 1;
        if (kind == "append" && saved) {
            t->goTo(r++);
            EXPECT_TRUE(holds(*t, kNew)) << what;
        }
        if (after) {
            t->goTo(r);
            EXPECT_TRUE(holds(*t, kAfter)) << what;
        }
        // And the saved weighing is found through both indexes by its keys.
        if (kind == "append" && saved) {
            t->setOrder(2);
            EXPECT_TRUE(t->seek(Value::text("2024011612:00:00NEW0000001"))) << what;
            t->setOrder(1);
            EXPECT_TRUE(t->seek(Value::text("1MM-5000"))) << what;
        }
    }

    TempDir dir;
    std::vector<std::string> snapshot;
    std::uint32_t records = 0;
};

const Layout kLayouts[] = {
    {"a full root page of dates", 26, false},  // 26 keys fill a date page: the root splits
    {"a full root page of trucks", 30, false},
    {"three levels of full pages", 1000, false},
    {"pages on the free list", 600, true},
};

}  // namespace

TEST_F(CrashTest, AKilledSaveIsWholeOrAbsentAtTheNextOpening) {
    for (const Layout& l : kLayouts) {
        snapshot.clear();
        prepare(l);
        for (const std::string kind : {"append", "change"}) {
            const long writes = writesOfOneSave(kind);
            ASSERT_GE(writes, 3) << l.name << " " << kind;
            // Killed before each write in turn: the save is not complete until its last.
            for (long n = 1; n <= writes; ++n) {
                restore();
                std::vector<std::string> lines;
                std::string what = std::string(l.name) + ", " + kind + ", killed at write " + std::to_string(n);
                EXPECT_EQ(run(kind, "kill@" + std::to_string(n), lines), 128 + SIGKILL) << what;
                expectWholeOrAbsent(kind, false, false, what);
            }
        }
    }
}

TEST_F(CrashTest, ASaveThatFillsTheDiskIsReportedAndAbsentAndTheNextOneWhole) {
    for (const Layout& l : kLayouts) {
        snapshot.clear();
        prepare(l);
        for (const std::string kind : {"append", "change"}) {
            const long writes = writesOfOneSave(kind);
            for (long n = 1; n <= writes; ++n) {
                restore();
                std::vector<std::string> lines;
                std::string what = std::string(l.name) + ", " + kind + ", disk full at write " + std::to_string(n);
                ASSERT_EQ(run(kind, "full@" + std::to_string(n), lines), 0) << what;
                ASSERT_EQ(lines.size(), 2u) << what;
                EXPECT_EQ(lines[0].rfind("failed ", 0), 0u) << what << ": " << lines[0];
                EXPECT_NE(lines[0].find("DOS Error 39"), std::string::npos) << what << ": " << lines[0];
                EXPECT_EQ(lines[1], "after saved") << what;
                expectWholeOrAbsent(kind, false, true, what);
            }
        }
    }
}

// A station that has the table open when another is killed half-way through a save
// undoes that save the moment it next takes an index lock: it never reads the
// half-written pages, and never finds a record its indexes do not know.
TEST_F(CrashTest, AStationThatHasTheTableOpenUndoesASaveCutShortElsewhere) {
    prepare(kLayouts[2]);
    const long writes = writesOfOneSave("append");
    for (long n = 2; n <= writes; ++n) {
        restore();
        auto open = openWData(dir.path());
        open->setOrder(2);
        open->goTop();
        std::vector<std::string> lines;
        std::string what = "killed at write " + std::to_string(n);
        EXPECT_EQ(run("append", "kill@" + std::to_string(n), lines), 128 + SIGKILL) << what;
        std::uint32_t seen = 0;
        for (open->goTop(); !open->eof(); open->skip()) ++seen;
        EXPECT_EQ(seen, records) << what;
        EXPECT_EQ(open->recCount(), records) << what;
        open->setOrder(1);
        EXPECT_FALSE(open->seek(Value::text("1MM-5000"))) << what;
        for (int o = 1; o <= 2; ++o) EXPECT_TRUE(checkIndex(*open, o).ok) << what << " order " << o;
    }
}

// A table opened alone after a killed append counts what the journal leaves of it: the
// count read at the opening must not keep the record that was taken back.
TEST_F(CrashTest, AnExclusiveOpeningAfterAKilledAppendCountsOnlyTheRecordsThatAreThere) {
    prepare(kLayouts[0]);
    const long writes = writesOfOneSave("append");
    for (long n = 1; n <= writes; ++n) {
        restore();
        std::vector<std::string> lines;
        std::string what = "killed at write " + std::to_string(n);
        EXPECT_EQ(run("append", "kill@" + std::to_string(n), lines), 128 + SIGKILL) << what;
        auto t = Table::open(dir / "WData", OpenMode{false, false});
        EXPECT_EQ(t->recCount(), records) << what;
        EXPECT_EQ(t->dbf().header().storedCount, records) << what;
        // An append now takes the number the killed one did not keep.
        ASSERT_TRUE(t->append()) << what;
        EXPECT_EQ(t->recno(), records + 1) << what;
    }
}
