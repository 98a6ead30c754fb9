// Several processes on one data folder: exclusive and shared opens, a record lock held
// elsewhere, eight processes appending and changing records with both indexes open, and a
// process killed while appending.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "ChildProcess.h"
#include "TempDir.h"
#include "Workers.h"
#include "ports/Clock.h"
#include "ports/Ui.h"
#include "store/IndexCheck.h"
#include "store/LockWait.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

using storetest::openError;
using storetest::worker;

// Opens WData in the given mode with both index files attached, so each append and put made
// through the returned table keeps both indexes current.
std::unique_ptr<Table> openWData(const std::string& dir, bool shared) {
    auto t = Table::open(dir + "/WData", OpenMode{shared, false});
    t->addIndex(dir + "/wdata");
    t->addIndex(dir + "/wdata2");
    return t;
}

// Returns 0 when stat fails.
std::uint64_t sizeOf(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

class MultiProcessTest : public ::testing::Test {
protected:
    // Each test starts from a fresh temporary folder holding an empty WData table made from its
    // schema.
    void SetUp() override { createTable(*findSchema("WData"), dir.path()); }
    TempDir dir;
};

}  // namespace

TEST_F(MultiProcessTest, ExclusiveAndSharedOpensExcludeEachOther) {
    {
        // The worker answers "opened" once it has the table. While it holds the table, opens are
        // tried in each mode from this process and from a second worker.
        auto w = worker({"open", dir.path(), "shared", "20"});
        ASSERT_EQ(w->readLine(), "opened");
        EXPECT_EQ(openError(dir.path(), false), 32);
        auto other = worker({"open", dir.path(), "exclusive", "0"});
        EXPECT_EQ(other->readLine(), "refused 21 32");
        EXPECT_EQ(openError(dir.path(), true), 0);  // shared beside shared is fine
    }
    {
        // The roles are reversed here: with an exclusive holder, neither a shared open nor an
        // exclusive one gets in.
        auto w = worker({"open", dir.path(), "exclusive", "20"});
        ASSERT_EQ(w->readLine(), "opened");
        EXPECT_EQ(openError(dir.path(), true), 32);
        EXPECT_EQ(openError(dir.path(), false), 32);
        auto other = worker({"open", dir.path(), "shared", "0"});
        EXPECT_EQ(other->readLine(), "refused 21 32");
    }
    // Once the holder is gone, an exclusive open works.
    EXPECT_EQ(openError(dir.path(), false), 0);
}

TEST_F(MultiProcessTest, RecordLockHeldElsewhereMakesRecLockGiveUpAfterItsWait) {
    {
        auto t = openWData(dir.path(), false);
        ASSERT_TRUE(t->append());
    }
    // The hold worker locks record 1 and keeps the lock. Record 1 exists because the block above
    // appended it and closed the table.
    auto w = worker({"hold", dir.path(), "1", "60"});
    ASSERT_EQ(w->readLine(), "locked");

    WorkAreas areas;
    ports::SystemClock clock;
    ports::RecordingUi ui;
    HelperContext cx{areas, clock, ui};
    // Opens the table through the helper layer into the current work area of areas. REC_LOCK then
    // acts on that area's current record.
    ASSERT_TRUE(NET_USE(cx, dir / "wdata", false, 10));
    areas.current().goTo(1);
    auto t0 = std::chrono::steady_clock::now();
    // REC_LOCK keeps trying for the given 5 seconds and then gives up, so the measured wait must
    // fall between 4.5 and 7 seconds.
    EXPECT_FALSE(REC_LOCK(cx, 5));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(waited, 4.5);
    EXPECT_LT(waited, 7.0);

    // After the holder dies, the very same REC_LOCK call succeeds.
    w->kill(SIGKILL);
    w->wait();  // the lock goes with the process
    EXPECT_TRUE(REC_LOCK(cx, 5));
}

TEST_F(MultiProcessTest, EightProcessesAppendAndChangeRecordsWithBothIndexesOpen) {
    {
        auto t = openWData(dir.path(), false);
        // Twenty starting records, each with W1 set to zero and a ticket of 99 followed by eight
        // digits, give the workers records to change.
        for (int i = 1; i <= 20; ++i) {
            ASSERT_TRUE(t->append());
            char ticket[11];
            std::snprintf(ticket, sizeof ticket, "99%08d", i);
            t->put("TICKET1", Value::text(ticket));
            t->put("W1", Value::integer(0));
        }
    }
    std::vector<std::unique_ptr<testsupport::ChildProcess>> ws;
    // Eight hammer workers run at once on the same folder, each given its own number.
    for (int i = 1; i <= 8; ++i) ws.push_back(worker({"hammer", dir.path(), "3", std::to_string(i)}));
    std::multiset<std::string> appended;
    long updates = 0;
    for (auto& w : ws) {
        // Each worker's output is read to the end. "appended T" names a ticket the worker added,
        // "updated" marks one change of W1, and the last line must be "done".
        std::vector<std::string> lines = w->readAll(120);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "done");
        for (const std::string& l : lines) {
            if (l.rfind("appended ", 0) == 0) appended.insert(l.substr(9));
            if (l == "updated") ++updates;
        }
        EXPECT_EQ(w->wait(), 0);
    }
    // More than 100 appends and more than 100 updates across all workers make sure the processes
    // did real concurrent work.
    EXPECT_GT(appended.size(), 100u);
    EXPECT_GT(updates, 100);

    auto t = openWData(dir.path(), false);
    // The count must be exactly the 20 seeded records plus one for each appended line, with
    // nothing lost or doubled.
    EXPECT_EQ(t->recCount(), 20 + appended.size());
    for (int o = 1; o <= 2; ++o) {
        // Both indexes must check out and must hold exactly one entry per record.
        IndexCheckResult r = checkIndex(*t, o);
        EXPECT_TRUE(r.ok) << (r.problems.empty() ? "" : r.problems[0]);
        EXPECT_EQ(r.entries, t->recCount());
    }
    // Every appended record is there once; every change of W1 is kept.
    std::map<std::string, int> seen;
    std::int64_t w1 = 0;
    // Order 0 walks the records in file order, so the totals below do not depend on either index.
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
        ++seen[t->get("TICKET1").str()];
        w1 += t->get("W1").intValue();
    }
    for (const std::string& ticket : appended) EXPECT_EQ(seen[ticket], 1) << ticket;
    // W1 started at 0 everywhere. The sum therefore equals the number of updates only if each
    // update added one and no update was lost.
    EXPECT_EQ(w1, updates);
}

// A station stopped while it holds the index lock or the append lock (frozen, or hung on
// a dead share) holds up the others only until the lock wait limit: then they get the
// busy error, which may be retried, and once the station is gone the same work goes on.
TEST_F(MultiProcessTest, AFrozenStationHoldsOthersUpOnlyUntilTheLockWaitLimit) {
    {
        auto t = openWData(dir.path(), false);
        ASSERT_TRUE(t->append());
        t->put("TICKET1", Value::text("0000000001"));
    }
    struct Case {
        const char* holds;
        const char* busyFile;
        std::function<void(const std::string&)> work;
    } cases[] = {
        {"index", "WDATA.NTX",
         [](const std::string& d) {
             // Going to the top in order 1 needs the index lock that the frozen worker holds; the
             // busy error names WDATA.NTX.
             auto t = openWData(d, true);
             t->setOrder(1);
             t->goTop();
         }},
        {"append", "WDATA.DBF",
         [](const std::string& d) {
             // The append case blocks inside append(). A false return is turned into an exception
             // so it counts as a failure different from the busy error.
             auto t = openWData(d, true);
             if (!t->append()) throw std::runtime_error("append refused");
             t->put("TICKET1", Value::text("0000000002"));
             t->unlock();
         }},
    };
    // The process-wide lock wait limit is saved, cut to one second so each case ends quickly, and
    // restored after the loop.
    const auto limit = lockWaitLimit();
    setLockWaitLimit(std::chrono::milliseconds(1000));
    for (const Case& c : cases) {
        auto w = worker({"freeze", dir.path(), c.holds});
        ASSERT_EQ(w->readLine(), "locked") << c.holds;
        // SIGSTOP freezes the worker without ending it, so the locks it holds stay held, like a
        // station that has hung.
        w->kill(SIGSTOP);
        auto t0 = std::chrono::steady_clock::now();
        try {
            c.work(dir.path());
            ADD_FAILURE() << c.holds << ": no wait";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.genCode, xbase::EG_LOCK) << c.holds;
            EXPECT_EQ(e.osCode, 33) << c.holds;
            EXPECT_TRUE(e.canRetry) << c.holds;
            EXPECT_EQ(e.description, std::string("FILE:") + c.busyFile + " BUSY !") << c.holds;
        }
        // The wait must be close to the one-second limit: above 0.9 seconds and below 3.
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GT(waited, 0.9) << c.holds;
        EXPECT_LT(waited, 3.0) << c.holds;
        w->kill(SIGKILL);
        w->wait();
        // Once the frozen worker is killed, its locks go with it and the same work runs through.
        EXPECT_NO_THROW(c.work(dir.path())) << c.holds;
    }
    setLockWaitLimit(limit);
    auto t = openWData(dir.path(), false);
    // Two records are expected: the seeded one and the one the append case added on its second
    // try. The refused first try left nothing behind.
    EXPECT_EQ(t->recCount(), 2u);
    for (int o = 1; o <= 2; ++o) EXPECT_TRUE(checkIndex(*t, o).ok);
}

class KilledWhileAppending : public MultiProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledWhileAppending, LeavesATableThatOpensWithEveryCommittedRecord) {
    bool shared = GetParam();
    auto w = worker({"append", dir.path(), shared ? "shared" : "exclusive"});
    std::uint32_t last = 0;
    auto t0 = std::chrono::steady_clock::now();
    // For 1.5 seconds each line must be "committed N", where N is the record the worker last
    // committed. A line that does not arrive reads as an empty string and fails the assert.
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(1500)) {
        std::string l = w->readLine(5).value_or("");
        ASSERT_EQ(l.rfind("committed ", 0), 0u) << l;
        last = static_cast<std::uint32_t>(std::stoul(l.substr(10)));
    }
    w->kill(SIGKILL);
    // A child killed with SIGKILL is expected to report 128 plus the signal number.
    EXPECT_EQ(w->wait(), 128 + SIGKILL);
    for (;;) {  // lines written before the kill
        std::string l = w->readLine(1).value_or("");
        if (l.empty()) break;
        last = static_cast<std::uint32_t>(std::stoul(l.substr(10)));
    }
    // More than ten commits make sure the kill landed in the middle of the run.
    ASSERT_GT(last, 10u);

    auto t = Table::open(dir / "WData", OpenMode{false, false});
    std::uint64_t size = sizeOf(dir / "WData.dbf");
    // This counts the records really in the file: the bytes past the header divided by the record
    // length, rounded down so a half-written last record is not counted. For example, a 500-byte
    // header, 100-byte records and a 1250-byte file give 7.
    std::uint32_t fileCount = static_cast<std::uint32_t>((size - t->dbf().headerLen()) / t->dbf().recordLen());
    EXPECT_EQ(t->recCount(), fileCount);
    // The file may hold one record past the last reported commit, written before the kill but
    // never reported.
    EXPECT_GE(fileCount, last);
    EXPECT_LE(fileCount, last + 1);
    std::uint32_t stored = t->dbf().header().storedCount;
    // The record count stored in the header may lag the file by one record.
    EXPECT_TRUE(stored == fileCount || stored + 1 == fileCount) << stored << " vs " << fileCount;
    // Every committed record must read back whole: its number as a 10-digit ticket, and the number
    // mod 100000 in W1.
    for (std::uint32_t r = 1; r <= last; ++r) {
        t->goTo(r);
        char ticket[11];
        std::snprintf(ticket, sizeof ticket, "%010u", r);
        ASSERT_EQ(t->get("TICKET1").str(), ticket) << r;
        ASSERT_EQ(t->get("W1").intValue(), r % 100000) << r;
    }
    // Each index either checks out or is made right by a rebuild.
    struct Ix {
        std::string file, key;
    } ixs[] = {{dir / "wdata", "stat+truck"}, {dir / "wdata2", "dtos(dayin)+tmin+ticket1"}};
    // Each index is opened alone as order 1. If the kill left it inconsistent, it is rebuilt from
    // its key, and either way it must then check out.
    for (const Ix& ix : ixs) {
        t->clearIndexes();
        t->addIndex(ix.file);
        if (!checkIndex(*t, 1).ok) {
            t->clearIndexes();
            t->createIndex(ix.file, ix.key);
        }
        EXPECT_TRUE(checkIndex(*t, 1).ok) << ix.file;
    }
}

// Runs the kill test once with the writer opening shared and once exclusive, and names the two
// runs Shared and Exclusive.
INSTANTIATE_TEST_SUITE_P(SharedAndExclusive, KilledWhileAppending, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shared" : "Exclusive"; });
