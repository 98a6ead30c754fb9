#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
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
