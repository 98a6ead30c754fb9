#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "WholeFileFault.h"
#include "ports/Profile.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // A folder made read-only by a test is made writable again so it can be removed.
    void TearDown() override { ::chmod(tmp.path().c_str(), 0755); }
    void put(const std::string& s) { testsupport::TempDir::write(path, s); }
    std::string get() { return testsupport::TempDir::read(path); }
    testsupport::TempDir tmp{"ts-profile"};
    std::string dir = tmp.path(), path = tmp.file("TRUCK.INI");
};

TEST_F(ProfileTest, ReadsMatchNamesWithoutCaseAndTrimValues) {
    put("; site settings\r\n[Main]\r\nName = ACME  CO. \r\n[COMM]\r\nport#1=\"09600,E,7,1\"\r\n"
        "Tax ID=123\r\n[Misc]\r\nSound=Y\r\n");
    ports::Profile p(path);
    EXPECT_EQ(p.readString("main", "NAME", "x"), "ACME  CO.");
    EXPECT_EQ(p.readString("Comm", "Port#1", "x"), "09600,E,7,1");
    EXPECT_EQ(p.readString("comm", "tax id", "x"), "123");
    // A key of another section is not seen; absent keys and sections give the default.
    EXPECT_EQ(p.readString("Misc", "Tax ID", "d"), "d");
    EXPECT_EQ(p.readString("Nowhere", "Sound", "d"), "d");
    EXPECT_FALSE(p.read("Misc", "Name").has_value());
}

TEST_F(ProfileTest, ValuesAreCutAt1022Characters) {
    put("[Main]\nName=" + std::string(1500, 'A') + "\n");
    ports::Profile p(path);
    EXPECT_EQ(p.readString("Main", "Name", "").size(), 1022u);
}

TEST_F(ProfileTest, AWriteChangesOneKeyAndKeepsTheRest) {
    const std::string before = "; comment kept\r\n[Main]\r\nNAME=Old\r\nUnknown=1\r\n\r\n[Other]\r\nx=y\r\n";
    put(before);
    ports::Profile p(path);
    ASSERT_TRUE(p.writeString("main", "Name", "New Name"));
    EXPECT_EQ(get(), "; comment kept\r\n[Main]\r\nNAME=New Name\r\nUnknown=1\r\n\r\n[Other]\r\nx=y\r\n");
    // A new key goes at the end of its section, before the blank line.
    ASSERT_TRUE(p.writeString("Main", "Post", ""));
    EXPECT_EQ(get(),
              "; comment kept\r\n[Main]\r\nNAME=New Name\r\nUnknown=1\r\nPost=\r\n\r\n"
              "[Other]\r\nx=y\r\n");
    // A new section goes at the end of the file.
    ASSERT_TRUE(p.writeString("Ports", "COM1", "/dev/pts/3"));
    EXPECT_EQ(get(),
              "; comment kept\r\n[Main]\r\nNAME=New Name\r\nUnknown=1\r\nPost=\r\n\r\n"
              "[Other]\r\nx=y\r\n\r\n[Ports]\r\nCOM1=/dev/pts/3\r\n");
}

TEST_F(ProfileTest, WritingCreatesTheFileAndKeepsUnixLineEndings) {
    ports::Profile p(path);
    ASSERT_TRUE(p.writeString("Main", "Name", "A"));
    ASSERT_TRUE(p.writeString("Main", "Tax ID", "1"));
    EXPECT_EQ(get(), "[Main]\r\nName=A\r\nTax ID=1\r\n");

    put("[Main]\nName=A");  // Unix endings, no final line ending
    ASSERT_TRUE(p.writeString("Main", "Post", "z"));
    EXPECT_EQ(get(), "[Main]\nName=A\nPost=z\n");
}

TEST_F(ProfileTest, AReadOnlyFolderRefusesTheWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ::chmod(dir.c_str(), 0555);
    ports::Profile p(path);
    EXPECT_FALSE(p.writeString("Main", "Name", "A"));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProfileTest, AFolderThatIsNotThereRefusesTheWrite) {
    std::ofstream(dir + "/plainfile") << "x";
    ports::Profile p(dir + "/plainfile/TRUCK.INI");
    EXPECT_FALSE(p.writeString("Main", "Name", "A"));
}

// Counts the whole-file writes begun while it is in scope.
class WriteCounter {
public:
    WriteCounter() {
        ports::WholeFile::setFaultHook([this](ports::WholeFile::Step s) {
            if (s == ports::WholeFile::Step::Create) ++writes;
            return 0;
        });
    }
    ~WriteCounter() { ports::WholeFile::setFaultHook({}); }
    int writes = 0;
};

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Several keys in one write of the file; defaults only where the file lacks the key; and
// no write at all when no byte would change.
TEST_F(ProfileTest, SeveralKeysGoInOneWriteAndAnUnchangedFileIsNotWritten) {
    put("[Main]\r\nName = Old\r\n\r\n[Misc]\r\nSound=Y\r\n");
    ports::Profile p(path);
    {
        WriteCounter count;
        ASSERT_TRUE(p.write({{"Main", "Name", "New"},
                             {"Misc", "Sound", "N", true},  // a default: the file has it
                             {"Misc", "PageL", "60", true},
                             {"Comm", "Modem", "2"},
                             {"Main", "Post", "z"}}));
        EXPECT_EQ(count.writes, 1);
    }
    const std::string written =
        "[Main]\r\nName=New\r\nPost=z\r\n\r\n[Misc]\r\nSound=Y\r\nPageL=60\r\n\r\n[Comm]\r\nModem=2\r\n";
    EXPECT_EQ(get(), written);

    const ino_t before = inodeOf(path);
    WriteCounter count;
    ASSERT_TRUE(p.write({{"Main", "Name", "New"}, {"Misc", "Sound", "N", true}}));
    ASSERT_TRUE(p.write({}));
    EXPECT_EQ(count.writes, 0);
    EXPECT_EQ(inodeOf(path), before) << "the file was not replaced";
    EXPECT_EQ(get(), written);
}

// A write that cannot be made leaves the file as it was (or absent, as it was) with the
// reason in errno, whoever runs it: a file nobody may write is not replaced even by root.
TEST_F(ProfileTest, AFailedWriteLeavesTheFileAsItWasAndSaysWhy) {
    using Step = ports::WholeFile::Step;
    const std::string before = "[Main]\r\nName=A\r\n";
    const struct {
        const char* what;
        bool exists;
        mode_t mode;
        Step step;
        int fault;  // 0: none
        int err;
    } cases[] = {
        {"read-only file", true, 0444, Step::Create, 0, EACCES},
        {"full disk", true, 0644, Step::Write, ENOSPC, ENOSPC},
        {"full disk, no file yet", false, 0644, Step::Write, ENOSPC, ENOSPC},
        {"flush refused", true, 0644, Step::Sync, EIO, EIO},
        {"rename refused", true, 0644, Step::Rename, EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        if (c.exists) {
            put(before);
            ::chmod(path.c_str(), c.mode);
        }
        {
            std::optional<testsupport::WholeFileFault> fault;
            if (c.fault) fault.emplace(c.step, c.fault);
            errno = 0;
            EXPECT_FALSE(ports::Profile(path).write({{"Main", "Name", "B"}, {"Misc", "Sound", "N"}}));
            EXPECT_EQ(errno, c.err);
        }
        EXPECT_EQ(fs::exists(path), c.exists);
        if (c.exists) {
            EXPECT_EQ(get(), before);
        }
        EXPECT_TRUE(testsupport::sideFilesOf(path).empty());
        ::chmod(path.c_str(), 0644);
    }
}

// Stations writing different keys of one file at the same moment: each write takes the
// file's lock and reads the file under it, so every key ends with its writer's last value.
TEST_F(ProfileTest, WritersInSeveralProcessesAtOnceLoseNoKey) {
    put("[Main]\r\nName=SITE\r\n");
    constexpr int kWriters = 4, kWrites = 40;
    ASSERT_TRUE(testsupport::runForked(kWriters, [&](int i) {
        ports::Profile p(path);
        bool ok = true;
        for (int n = 1; n <= kWrites; ++n)
            ok = p.write({{"Station" + std::to_string(i), "Count", std::to_string(n)},
                          {"Main", "Writer" + std::to_string(i), std::to_string(n)}}) &&
                 ok;
        return ok;
    }));
    ports::Profile p(path);
    EXPECT_EQ(p.readString("Main", "Name", ""), "SITE");
    for (int i = 0; i < kWriters; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.readString("Station" + std::to_string(i), "Count", "(lost)"), std::to_string(kWrites));
        EXPECT_EQ(p.readString("Main", "Writer" + std::to_string(i), "(lost)"), std::to_string(kWrites));
    }
    EXPECT_TRUE(testsupport::sideFilesOf(path).empty());
}

TEST(ProfilePath, ANameWithoutADotGetsIni) {
    struct Case {
        const char* arg;
        const char* want;
    } cases[] = {
        {"SITE", "SITE.ini"},
        {"site.cfg", "site.cfg"},
        {"../sites/north", "../sites/north.ini"},
        {"./a.b/TRUCK", "./a.b/TRUCK.ini"},
        {"C:\\SCALE\\TRUCK", "C:\\SCALE\\TRUCK.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(ports::Profile::pathFromArgument(c.arg), c.want) << c.arg;
}

}  // namespace
