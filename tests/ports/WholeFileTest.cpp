// The one writer of whole files: the target replaced only by a complete, flushed file with
// the old one's permissions; the old file as it was after any failure, real or made to
// happen; nothing planted under a side name followed or waited for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>

#include "TempDir.h"
#include "WholeFileFault.h"
#include "ports/WholeFile.h"

namespace fs = std::filesystem;
using ports::WholeFile;
using testsupport::TempDir;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Runs `body` in a child process and gives its exit code (128 + a signal that ended it).
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class WholeFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        WholeFile::setFaultHook({});
        ::chmod(shared.c_str(), 0755);
    }
    TempDir dir{"ts-wholefile"};
    std::string target = dir.file("report.csv");
    std::string shared = dir.file("shared");
};

TEST_F(WholeFileTest, ReplacesTheOldFileWithEveryPieceAndLeavesNoSideFile) {
    TempDir::write(target, std::string(200000, 'o'));
    WholeFile out(target);
    ASSERT_FALSE(out.failed());
    EXPECT_TRUE(TempDir::read(target).size() == 200000) << "the old file stays until the commit";
    // Small pieces, pieces past the buffer, and the stream, in one file.
    std::string want;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = "row " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(out.write(piece));
        want += piece;
    }
    const std::string big(300000, 'b');
    ASSERT_TRUE(out.write(big));
    want += big;
    out.stream() << "total," << 42 << "\r\n";
    want += "total,42\r\n";
    EXPECT_EQ(out.size(), want.size());
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(TempDir::read(target), want);
    EXPECT_TRUE(testsupport::sideFilesOf(target).empty());

    ASSERT_TRUE(ports::writeWhole(target, "short"));
    EXPECT_EQ(TempDir::read(target), "short");
}

TEST_F(WholeFileTest, TheSideFileIsNewRegularAndNamedUnpredictably) {
    WholeFile a(target), b(target);
    const std::regex named(std::regex_replace(target, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"(\.[0-9A-Za-z]{12}\.part)");
    EXPECT_TRUE(std::regex_match(a.sidePath(), named)) << a.sidePath();
    EXPECT_NE(a.sidePath(), b.sidePath());
    struct stat st {};
    ASSERT_EQ(::lstat(a.sidePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "nobody else reads it while it is written";
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(testsupport::sideFilesOf(target).size(), 2u);
}

TEST_F(WholeFileTest, AnExistingFileKeepsItsModeAndANewOneGetsTheUmasks) {
    TempDir::write(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(ports::writeWhole(target, "new"));
    EXPECT_EQ(modeOf(target), 0640u);
    ::chmod(target.c_str(), 0604);
    ASSERT_TRUE(ports::writeWhole(target, "newer"));
    EXPECT_EQ(modeOf(target), 0604u);

    const mode_t old = ::umask(027);
    const bool written = ports::writeWhole(dir.file("fresh.txt"), "x");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(dir.file("fresh.txt")), 0640u);
}

// Every step that can fail, with the failures a disk gives: the old file keeps its bytes
// and mode, no side file stays, the caller gets the error.
TEST_F(WholeFileTest, AnyFailureLeavesTheOldFileAsItWas) {
    struct Case {
        WholeFile::Step step;
        int err;
        std::size_t bytes;  // written before the commit
    } cases[] = {
        {WholeFile::Step::Create, EACCES, 10},    {WholeFile::Step::Write, ENOSPC, 10},
        {WholeFile::Step::Write, ENOSPC, 500000}, {WholeFile::Step::Write, EIO, 70000},
        {WholeFile::Step::Sync, EIO, 10},         {WholeFile::Step::Sync, ENOSPC, 500000},
        {WholeFile::Step::Rename, EXDEV, 10},     {WholeFile::Step::Rename, EROFS, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step) << " errno " << c.err << " bytes "
                                        << c.bytes);
        TempDir::write(target, "the old report\r\n");
        ::chmod(target.c_str(), 0640);
        testsupport::WholeFileFault fault(c.step, c.err);
        {
            WholeFile out(target);
            out.write(std::string(c.bytes, 'n'));
            errno = 0;
            EXPECT_FALSE(out.commit());
            EXPECT_EQ(errno, c.err);
            EXPECT_EQ(out.error(), c.err);
            EXPECT_FALSE(out.write("more")) << "a failed file takes nothing more";
            EXPECT_TRUE(testsupport::sideFilesOf(target).empty()) << "removed at the failure, not later";
        }
        errno = 0;
        EXPECT_FALSE(ports::writeWhole(target, std::string(c.bytes, 'n')));
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(TempDir::read(target), "the old report\r\n");
        EXPECT_EQ(modeOf(target), 0640u);
        EXPECT_TRUE(testsupport::sideFilesOf(target).empty());
    }
}

// A real full file, not one made to happen: the file-size limit stops a write half-way.
TEST_F(WholeFileTest, AWriteThatStopsHalfWayLeavesTheOldFile) {
    TempDir::write(target, "old");
    const int rc = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (ports::writeWhole(target, std::string(1000000, 'x'))) return 1;
        return errno == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_TRUE(testsupport::sideFilesOf(target).empty());
}

TEST_F(WholeFileTest, AKillBeforeTheCommitLeavesTheOldFile) {
    TempDir::write(target, "old");
    const int rc = inChild([&] {
        WholeFile out(target);
        out.write(std::string(1000000, 'x'));
        ::raise(SIGKILL);
        return 0;
    });
    EXPECT_EQ(rc, 128 + SIGKILL);
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_EQ(testsupport::sideFilesOf(target).size(), 1u) << "a kill leaves its side file, under a side name";
}

// What a killed writer left is removed by the next write of the same target; a side file
// a live writer holds, one made a moment ago, and whatever else stands under a side name
// (a symlink, a FIFO) are left alone.
TEST_F(WholeFileTest, TheNextWriteRemovesTheSideFilesKilledWritersLeft) {
    auto makeOld = [](const std::string& path) {
        struct timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    TempDir::write(target, "old");
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(inChild([&] {
                      WholeFile out(target);
                      out.write("cut short");
                      ::raise(SIGKILL);
                      return 0;
                  }),
                  128 + SIGKILL);
    auto left = testsupport::sideFilesOf(target);
    ASSERT_EQ(left.size(), 2u);
    makeOld(dir.file(left[0]));  // the other one is young: its writer may not hold it yet
    const std::string symlinkSide = target + ".ABCDEFGHIJKL.part", fifoSide = target + ".MNOPQRSTUVWX.part";
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), symlinkSide.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifoSide.c_str(), 0666), 0);
    makeOld(symlinkSide);
    makeOld(fifoSide);
    WholeFile live(target);  // a writer at work in another station
    ASSERT_FALSE(live.failed());
    ASSERT_TRUE(live.write("live"));
    makeOld(live.sidePath());

    ::alarm(20);  // opening the FIFO to look at it would never end
    ASSERT_TRUE(ports::writeWhole(target, "new"));
    ::alarm(0);
    EXPECT_EQ(TempDir::read(target), "new");
    EXPECT_FALSE(fs::exists(dir.file(left[0])));
    EXPECT_TRUE(fs::exists(dir.file(left[1])));
    EXPECT_TRUE(fs::is_symlink(symlinkSide));
    EXPECT_TRUE(fs::is_fifo(fifoSide));
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(TempDir::read(target), "live");
}

TEST_F(WholeFileTest, ANameThatCannotBeWrittenIsRefusedWithNothingLeft) {
    // No such folder.
    errno = 0;
    EXPECT_FALSE(ports::writeWhole(dir.file("missing/report.csv"), "x"));
    EXPECT_EQ(errno, ENOENT);
    // A folder under the name: the rename is refused and the folder is as it was.
    fs::create_directories(target);
    TempDir::write(target + "/inside", "kept");
    errno = 0;
    EXPECT_FALSE(ports::writeWhole(target, "x"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(TempDir::read(target + "/inside"), "kept");
    EXPECT_TRUE(testsupport::sideFilesOf(target).empty());
}

// Planted at the side name the writers used to take (`<name>.part`): a symlink to a file
// elsewhere and a FIFO. Neither is written through, opened or waited on.
TEST_F(WholeFileTest, WhatIsPlantedAtASideNameIsNeitherFollowedNorWaitedFor) {
    const std::string outside = dir.file("outside.txt");
    TempDir::write(outside, "not yours");
    ASSERT_EQ(::symlink(outside.c_str(), (target + ".part").c_str()), 0);
    const std::string pdf = dir.file("day.pdf");
    ASSERT_EQ(::mkfifo((pdf + ".part").c_str(), 0666), 0);
    ::alarm(20);  // a write that waited on the FIFO would never end
    ASSERT_TRUE(ports::writeWhole(target, "report"));
    ASSERT_TRUE(ports::writeWhole(pdf, "%PDF"));
    ::alarm(0);
    EXPECT_EQ(TempDir::read(target), "report");
    EXPECT_EQ(TempDir::read(pdf), "%PDF");
    EXPECT_EQ(TempDir::read(outside), "not yours");
    EXPECT_TRUE(fs::is_symlink(target + ".part"));
    EXPECT_TRUE(fs::is_fifo(pdf + ".part"));
}

// Something put under the side name while the file is written (it can be seen in the
// folder) is not renamed over the target.
TEST_F(WholeFileTest, ASideFileSwappedBeforeTheCommitIsNotPutInPlace) {
    TempDir::write(target, "old");
    const std::string outside = dir.file("outside.txt");
    TempDir::write(outside, "not yours");
    WholeFile out(target);
    ASSERT_TRUE(out.write("new"));
    ASSERT_EQ(::unlink(out.sidePath().c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), out.sidePath().c_str()), 0);
    errno = 0;
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(TempDir::read(outside), "not yours");
}

// A symlink under the target's own name is replaced, not written through.
TEST_F(WholeFileTest, ASymlinkAtTheTargetIsReplacedNotFollowed) {
    const std::string outside = dir.file("outside.txt");
    TempDir::write(outside, "not yours");
    ASSERT_EQ(::symlink(outside.c_str(), target.c_str()), 0);
    ASSERT_TRUE(ports::writeWhole(target, "report"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(TempDir::read(target), "report");
    EXPECT_EQ(TempDir::read(outside), "not yours");
}

// Folders that refuse the write, as a user without the rights meets them. Root writes
// anywhere, so as root the writer runs in a child that has become an ordinary user.
TEST_F(WholeFileTest, AFolderThatRefusesTheWriteLeavesTheOldFile) {
    const bool root = ::geteuid() == 0;
    auto asUser = [&](const std::function<int()>& body) {
        if (!root) return body();
        return inChild([&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 99;
            return body();
        });
    };
    ::chmod(dir.path().c_str(), 0755);
    fs::create_directories(shared);
    const std::string file = shared + "/TRUCK.INI";
    TempDir::write(file, "[Main]\r\n");
    ::chmod(file.c_str(), 0666);

    // A read-only folder: no side file can be made there.
    ::chmod(shared.c_str(), 0555);
    EXPECT_EQ(asUser([&] {
                  if (ports::writeWhole(file, "[Main]\r\nName=A\r\n")) return 1;
                  return errno == EACCES ? 0 : 2;
              }),
              0);
    EXPECT_EQ(TempDir::read(file), "[Main]\r\n");

    // A shared folder with the sticky bit: the side file is made and written, but the
    // rename over another user's file is refused, and the side file goes.
    if (!root) GTEST_SKIP() << "a file of another user needs root to make";
    ::chmod(shared.c_str(), 01777);
    EXPECT_EQ(asUser([&] {
                  if (ports::writeWhole(file, "[Main]\r\nName=A\r\n")) return 1;
                  return errno == EPERM ? 0 : 2;
              }),
              0);
    EXPECT_EQ(TempDir::read(file), "[Main]\r\n");
    EXPECT_TRUE(testsupport::sideFilesOf(file).empty());
}

TEST_F(WholeFileTest, CopiesAFileWholeOrNotAtAll) {
    const std::string from = dir.file("Company.dbf");
    std::string bytes;
    for (int i = 0; i < 3000000; ++i) bytes += static_cast<char>(i * 7);
    TempDir::write(from, bytes);
    TempDir::write(target, "old");
    ASSERT_TRUE(ports::copyWhole(from, target));
    EXPECT_EQ(TempDir::read(target), bytes);

    TempDir::write(target, "old");
    errno = 0;
    EXPECT_FALSE(ports::copyWhole(dir.file("missing.dbf"), target));
    EXPECT_EQ(errno, ENOENT);
    {
        testsupport::WholeFileFault fault(WholeFile::Step::Write, ENOSPC);
        errno = 0;
        EXPECT_FALSE(ports::copyWhole(from, target));
        EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_TRUE(testsupport::sideFilesOf(target).empty());
}

}  // namespace
