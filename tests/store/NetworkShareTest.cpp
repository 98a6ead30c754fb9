// Tables on a network file system (NFS, SMB): the share mode is carried by the fcntl share
// byte alone, and two processes behave exactly as on a local disk. A folder is made to
// count as a network one through TRUCKSCALE_NETWORK_PATHS, which the worker processes
// inherit. And the start-up check that a folder keeps byte-range locks between processes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "Workers.h"
#include "store/FileSystemKind.h"
#include "store/LockCheck.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Error.h"

using testsupport::TempDir;
using namespace store;

namespace {

using storetest::openError;
using storetest::worker;

// How many flock()s the system holds on a file, from /proc/locks (whose lines name a file
// by device, major and minor in hex, and inode).
int flocksOn(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    std::ifstream locks("/proc/locks");
    std::string line;
    int n = 0;
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    while (std::getline(locks, line))
        if (line.find(" FLOCK ") != std::string::npos && line.find(file) != std::string::npos) ++n;
    return n;
}

// The count once it has settled: a process that has just let go of a file may still be
// ending (up to two seconds).
int flocksSettledOn(const std::string& path, int expected) {
    int n = flocksOn(path);
    for (int i = 0; i < 200 && n != expected; ++i) {
        ::usleep(10000);
        n = flocksOn(path);
    }
    return n;
}

class NetworkShareTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        network = GetParam();
        if (network) ::setenv(kNetworkPathsVariable, dir.path().c_str(), 1);
        createTable(*findSchema("WData"), dir.path());
    }
    void TearDown() override { ::unsetenv(kNetworkPathsVariable); }
    TempDir dir;
    bool network = false;
};

}  // namespace

TEST(FileSystemKindTest, NamedFoldersCountAsNetworkAndTheOthersByStatfs) {
    TempDir dir, other;
    ::setenv(kNetworkPathsVariable, ("/nowhere:" + dir.path() + "/").c_str(), 1);
    EXPECT_EQ(fileSystemOf(-1, dir / "WData.dbf"), FileSystemKind::Network);
    EXPECT_EQ(fileSystemOf(-1, dir.path()), FileSystemKind::Network);
    // A folder whose name only begins like the named one is not in it.
    EXPECT_EQ(fileSystemOf(-1, dir.path() + "x/WData.dbf"), FileSystemKind::Local);
    ::unsetenv(kNetworkPathsVariable);
    EXPECT_EQ(fileSystemOf(-1, dir / "WData.dbf"), FileSystemKind::Local);
    for (long t : {0x6969L, 0x517BL, 0xFF534D42L, 0xFE534D42L, 0x65735546L})
        EXPECT_TRUE(isNetworkFileSystemType(t)) << std::hex << t;
    for (long t : {0xEF53L /* ext4 */, 0x01021994L /* tmpfs */, 0x58465342L /* xfs */})
        EXPECT_FALSE(isNetworkFileSystemType(t)) << std::hex << t;
}

// Shared beside shared, exclusive refused beside either, record locks seen across
// processes; and the flock only on a local disk.
TEST_P(NetworkShareTest, TwoProcessesShareAndExcludeAsOnALocalDisk) {
    const std::string dbf = dir / "WData.dbf";
    {
        auto w = worker({"open", dir.path(), "shared", "20"});
        ASSERT_EQ(w->readLine(), "opened");
        EXPECT_EQ(flocksSettledOn(dbf, network ? 0 : 1), network ? 0 : 1);
        EXPECT_EQ(openError(dir.path(), true), 0);
        EXPECT_EQ(openError(dir.path(), false), 32);
        auto other = worker({"open", dir.path(), "exclusive", "0"});
        EXPECT_EQ(other->readLine(), "refused 21 32");
    }
    {
        auto w = worker({"open", dir.path(), "exclusive", "20"});
        ASSERT_EQ(w->readLine(), "opened");
        EXPECT_EQ(flocksSettledOn(dbf, network ? 0 : 1), network ? 0 : 1);
        EXPECT_EQ(openError(dir.path(), true), 32);
        EXPECT_EQ(openError(dir.path(), false), 32);
    }
    {
        auto t = Table::open(dir / "WData", OpenMode{false, false});
        ASSERT_TRUE(t->append());
    }
    {
        // A record lock held by one process while this one has the table open shared.
        auto w = worker({"hold", dir.path(), "1", "20"});
        ASSERT_EQ(w->readLine(), "locked");
        auto t = Table::open(dir / "WData", OpenMode{true, false});
        EXPECT_EQ(flocksSettledOn(dbf, network ? 0 : 2), network ? 0 : 2);
        t->goTo(1);
        EXPECT_FALSE(t->lockRecord(1));
        w->kill(SIGKILL);
        w->wait();
        EXPECT_TRUE(t->lockRecord(1));
        t->unlock();
    }
    EXPECT_EQ(openError(dir.path(), false), 0);
}

INSTANTIATE_TEST_SUITE_P(LocalAndNetwork, NetworkShareTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Network" : "Local"; });

TEST(LockCheckTest, AFolderThatKeepsLocksPassesAndOneThatDropsThemIsRefused) {
    TempDir dir;
    EXPECT_EQ(byteRangeLockProblem(dir.path()), std::nullopt);
    // A share that drops locks: the child's lock call says it locked and holds nothing.
    std::optional<std::string> problem = byteRangeLockProblem(dir.path(), [](int, off_t) { return true; });
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("is not seen"), std::string::npos) << *problem;
    // A share where no lock can be taken at all.
    problem = byteRangeLockProblem(dir.path(), [](int, off_t) {
        errno = ENOLCK;
        return false;
    });
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot be taken"), std::string::npos) << *problem;
    // A lock held by another process on the byte the check wants counts as seen.
    EXPECT_EQ(byteRangeLockProblem(dir.path(),
                                   [](int, off_t) {
                                       errno = EAGAIN;
                                       return false;
                                   }),
              std::nullopt);
}
