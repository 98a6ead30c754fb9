// A pack of the weighing table killed at many points (inside the copy, the index builds,
// between the renames) or failing on a full disk: what is left passes tsdb check, and
// every record that was not to go is there exactly once. The table has 20,000 records
// here; TS_PACK_RECORDS=1000000 runs the same on a million.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "ChildProcess.h"
#include "TempDir.h"
#include "store/Table.h"
#include "store/TableReplace.h"

namespace {

namespace fs = std::filesystem;
const std::string kTsdb = std::string(TS_BINARY_DIR) + "/tools/tsdb/tsdb";
const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/maint/pack_worker";
const char* const kFiles[] = {"wdata.dbf", "wdata.ntx", "wdata2.ntx"};

std::uint64_t records() {
    const char* v = std::getenv("TS_PACK_RECORDS");
    return v ? std::strtoull(v, nullptr, 10) : 20000;
}

// Weigh-in numbers of the live records, each with how often it is there; with `before`,
// only those the weighing deletion keeps (not completed and weighed out before it).
std::map<std::string, int> liveTickets(const std::string& dir, const std::string& before = {}) {
    auto t = store::Table::open(dir + "/wdata.dbf", store::OpenMode{false, true});
    const int f = t->fieldIndex("TICKET1"), stat = t->fieldIndex("STAT"), dayout = t->fieldIndex("DAYOUT");
    std::map<std::string, int> out;
    for (std::uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        if (t->deleted() || (!before.empty() && t->raw(stat) == "2" && t->raw(dayout) < before)) continue;
        ++out[std::string(t->raw(f))];
    }
    return out;
}

class PackCrashTest : public ::testing::Test {
protected:
    static inline testsupport::TempDir* original = nullptr;
    static inline std::map<std::string, int> live;
    static inline std::uint32_t total = 0;

    static void SetUpTestSuite() {
        original = new testsupport::TempDir("ts-pack");
        const std::string cmd = kTsdb + " bench --records " + std::to_string(records()) + " --dir " + original->path() +
                                " --steps append,index >/dev/null";
        ASSERT_EQ(testsupport::runCommand(cmd).status, 0);
        // Every 100th record marked deleted: those go in the pack.
        auto t = store::Table::open(original->path() + "/wdata.dbf", store::OpenMode{false, false});
        total = t->recCount();
        for (std::uint32_t r = 1; r <= total; r += 100) {
            t->goTo(r);
            t->deleteRecord();
        }
        t->close();
        live = liveTickets(original->path());
    }
    static void TearDownTestSuite() {
        delete original;
        original = nullptr;
    }

    testsupport::TempDir dir{"ts-pack-run"};
    void SetUp() override {
        for (const char* f : kFiles) fs::copy_file(original->path() + "/" + f, dir.file(f));
    }
    // The worker on the copy, `args` after the folder.
    int runWorker(const std::string& env, const std::string& args = {}) {
        return testsupport::runCommand(env + " " + kWorker + " " + dir.path() + " " + args + " 2>&1").status;
    }
    // tsdb check passes and the live records are those of before, each once.
    void expectWhole(const std::string& what) {
        auto check = testsupport::runCommand(kTsdb + " check " + dir.file("wdata.dbf") + " " + dir.file("wdata.ntx") +
                                             " " + dir.file("wdata2.ntx") + " 2>&1");
        EXPECT_EQ(check.status, 0) << what << "\n" << check.output;
        EXPECT_EQ(liveTickets(dir.path()), live) << what;
        auto t = store::Table::open(dir.file("wdata.dbf"), store::OpenMode{false, true});
        const std::uint32_t n = t->recCount();
        EXPECT_TRUE(n == total || n == live.size()) << what << ": " << n << " records";
        EXPECT_FALSE(fs::exists(store::replaceNotePath(dir.file("wdata.dbf")))) << what;
    }
};

TEST_F(PackCrashTest, AKilledPackLeavesTheOldFilesOrTheNewOnes) {
    auto counted = testsupport::runCommand("TS_FAULT=count " + kWorker + " " + dir.path());
    ASSERT_EQ(counted.status, 0) << counted.output;
    const auto at = counted.output.find("writes ");
    ASSERT_NE(at, std::string::npos) << counted.output;
    const long writes = std::atol(counted.output.c_str() + at + 7);
    ASSERT_GT(writes, 10);
    EXPECT_EQ(liveTickets(dir.path()), live);
    for (const char* f : kFiles)
        fs::copy_file(original->path() + "/" + f, dir.file(f), fs::copy_options::overwrite_existing);

    // Points across the copy of the records and the two index builds.
    for (long k : {1L, writes / 8, writes / 3, writes / 2, 2 * writes / 3, writes - 1}) {
        EXPECT_EQ(runWorker("TS_FAULT=kill@" + std::to_string(k)), 128 + 9) << "kill@" << k;
        expectWhole("kill@" + std::to_string(k));
        for (const char* f : kFiles)
            fs::copy_file(original->path() + "/" + f, dir.file(f), fs::copy_options::overwrite_existing);
    }
}

TEST_F(PackCrashTest, AKilledDeletionKeepsEveryWeighingNotToBeDeleted) {
    // The completed weighings weighed out before this day go (the data begin in 2022).
    const std::string before = "20220301";
    const auto kept = liveTickets(dir.path(), before);
    ASSERT_LT(kept.size(), live.size());
    auto counted = testsupport::runCommand("TS_FAULT=count " + kWorker + " " + dir.path() + " " + before);
    ASSERT_EQ(counted.status, 0) << counted.output;
    const long writes = std::atol(counted.output.c_str() + counted.output.find("writes ") + 7);
    // Run to its end (while counting), it kept exactly the others.
    EXPECT_EQ(liveTickets(dir.path()), kept);
    for (long k : {writes / 4, writes / 2, 3 * writes / 4}) {
        for (const char* f : kFiles)
            fs::copy_file(original->path() + "/" + f, dir.file(f), fs::copy_options::overwrite_existing);
        EXPECT_EQ(runWorker("TS_FAULT=kill@" + std::to_string(k), before), 128 + 9);
        auto check = testsupport::runCommand(kTsdb + " check " + dir.file("wdata.dbf") + " " + dir.file("wdata.ntx") +
                                             " " + dir.file("wdata2.ntx") + " 2>&1");
        EXPECT_EQ(check.status, 0) << check.output;
        const auto now = liveTickets(dir.path());
        EXPECT_TRUE(now == live || now == kept) << "kill@" << k << ": " << now.size() << " live";
    }
}

TEST_F(PackCrashTest, AKillBetweenTheRenamesIsFinishedByTheNextOpen) {
    for (int k : {1, 2}) {
        EXPECT_EQ(runWorker("TS_FAULT_RENAMES=" + std::to_string(k)), 128 + 9);
        EXPECT_TRUE(fs::exists(store::replaceNotePath(dir.file("wdata.dbf"))));
        expectWhole("after rename " + std::to_string(k));
        // The new set: the deleted records are gone.
        auto t = store::Table::open(dir.file("wdata.dbf"), store::OpenMode{false, true});
        EXPECT_EQ(t->recCount(), live.size());
        t->close();
        for (const char* f : kFiles)
            fs::copy_file(original->path() + "/" + f, dir.file(f), fs::copy_options::overwrite_existing);
    }
}

TEST_F(PackCrashTest, AFullDiskLeavesTheOldFilesAsTheyWere) {
    auto counted = testsupport::runCommand("TS_FAULT=count " + kWorker + " " + dir.path());
    const long writes = std::atol(counted.output.c_str() + counted.output.find("writes ") + 7);
    for (const char* f : kFiles)
        fs::copy_file(original->path() + "/" + f, dir.file(f), fs::copy_options::overwrite_existing);
    auto full = testsupport::runCommand("TS_FAULT=full@" + std::to_string(writes / 2) + " " + kWorker + " " +
                                        dir.path() + " 2>&1");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("failed"), std::string::npos);
    for (const char* f : kFiles)
        EXPECT_EQ(testsupport::TempDir::read(dir.file(f)), testsupport::TempDir::read(original->path() + "/" + f)) << f;
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".pack"), std::string::npos) << e.path();
}

}  // namespace
