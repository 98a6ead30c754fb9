/*
 * Tests how core::readConfiguration turns TRUCK.INI into runtime variables. A missing file is
 * created with every configKeys entry in order, and keys already present are kept as written.
 * Values are converted or bounded into variables, and an output reset callback fires only for
 * certain port values. The fixture writes the ini into a temp folder, records each reset value
 * passed to the callback, and reads the variables back from the runtime. Further tests cover
 * configPath's default extension, checkFontHeights, the start-up screen font and the site lock
 * refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestContext.h"
#include "core/ConfigKeys.h"
#include "core/FontCheck.h"
#include "core/SiteLocks.h"
#include "core/Startup.h"
#include "ports/Profile.h"
#include "xbase/ResultText.h"

namespace {

using testsupport::TempDir;

class StartupTest : public ::testing::Test {
protected:
    TempDir dir{"ts-startup"};
    testsupport::TestContext t;
    std::vector<int> resets;
    std::string ini() const { return dir.file("TRUCK.INI"); }
    // Empty content writes no file, so a first start reads a file that does not exist yet.
    void start(const std::string& content) {
        if (!content.empty()) TempDir::write(ini(), content);
        core::readConfiguration(t.cx, ini(), [this](int p) { resets.push_back(p); });
    }
    const xbase::Value& var(const char* name) { return t.cx.rt().get(name); }
};

TEST_F(StartupTest, AFirstStartCreatesEveryKeyAndEveryVariable) {
    start("");
    std::string f = TempDir::read(ini());
    std::size_t at = 0;
    // Each key=default line is searched for after the previous match, which checks the order of
    // configKeys as well as their presence.
    for (const auto& k : core::configKeys()) {
        std::string line = std::string(k.key) + "=" + std::string(k.def) + "\r\n";
        std::size_t p = f.find(line, at);
        ASSERT_NE(p, std::string::npos) << line;
        at = p + line.size();
    }
    EXPECT_EQ(t.cx.text("VARFILE"), ini());
    EXPECT_EQ(t.cx.text("CUSER"), "");
    EXPECT_EQ(var("CNOFSCALE").num(), 0);
    EXPECT_EQ(var("CIODIR").num(), 0);
    // These names are defined in the runtime but hold Nil after start-up.
    for (const char* nil : {"CSTAFF", "CTRUSTEE", "CVAR1", "CVAR5", "OWND", "OMENU06", "OFONT6", "OPEN3"}) {
        EXPECT_TRUE(t.cx.rt().has(nil)) << nil;
        EXPECT_TRUE(var(nil).isNil()) << nil;
    }
    // Converted to numbers.
    EXPECT_TRUE(var("CIOADDR").isNumber());
    EXPECT_EQ(var("CIOADD1").num(), 1);
    EXPECT_EQ(var("NINTERV").num(), 300);
    EXPECT_EQ(var("CAMTDEC").num(), 2);
    EXPECT_EQ(var("NFONTRATIO").num(), 1);
    EXPECT_EQ(var("CPRNFAC").num(), 2);
    // Left as text.
    EXPECT_EQ(t.cx.text("CSTABLE"), "3");
    EXPECT_EQ(t.cx.text("CCPORT"), "112");
    EXPECT_EQ(t.cx.text("CDRV4"), ".\\WORK\\");
    // Dates as dd/mm/yyyy from 1980.
    EXPECT_EQ(t.cx.rt().settings.dateFormat(), "dd/mm/yyyy");
    EXPECT_EQ(t.cx.rt().settings.epoch, 1980);
    EXPECT_TRUE(resets.empty());
}

// A start adds the keys the file lacks; the keys it has stand as they are written, one
// holding its default too.
TEST_F(StartupTest, KeysTheFileHasAreLeftAsTheyStand) {
    // [COMM] and stable differ in case from the spelling used elsewhere. The file text stays
    // untouched, yet Timer=250 still sets NINTERV.
    start("; site file\r\n[COMM]\r\nstable = 3\r\nTimer=250\r\n[Other]\r\nx=1\r\n");
    std::string f = TempDir::read(ini());
    EXPECT_NE(f.find("; site file\r\n[COMM]\r\nstable = 3\r\nTimer=250\r\n"), std::string::npos) << f;
    EXPECT_NE(f.find("[Other]\r\nx=1\r\n"), std::string::npos);
    EXPECT_EQ(var("NINTERV").num(), 250);
}

TEST_F(StartupTest, ConversionsOfTheEdgeCases) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* variable;
        const char* want;  // the variable's text after start-up
    };
    // Each row writes one key into a fresh file and compares the variable's text, leading blanks
    // removed, with the expected value. The rows probe out-of-range, non-numeric and fractional
    // inputs.
    const Case cases[] = {
        {"Comm", "Default", "951", "CCPORT", "011"},   {"Comm", "Default", "+55", "CCPORT", "+12"},
        {"Comm", "Default", "9", "CCPORT", "012"},     {"Comm", "Default", "234", "CCPORT", "234"},
        {"Font", "Ratio", "-3", "NFONTRATIO", "2"},    {"Font", "Ratio", "0.5", "NFONTRATIO", "1"},
        {"Font", "Ratio", "5", "NFONTRATIO", "2"},     {"Font", "Ratio", "1.5", "NFONTRATIO", "1.50"},
        {"Misc", "Factor", "abc", "CPRNFAC", "1"},     {"Misc", "Factor", "0.5", "CPRNFAC", "1"},
        {"Misc", "Factor", "3", "CPRNFAC", "3"},       {"Comm", "Stable", "1", "CSTABLE", "2"},
        {"Comm", "Stable", "x", "CSTABLE", "2"},       {"Comm", "Stable", "5", "CSTABLE", "5"},
        {"Comm", "I/O", "abc", "CIOADDR", "0"},        {"Font", "Height4", "20", "CHEIGHT4", "-30"},
        {"Font", "Height1", "-12", "CHEIGHT1", "-16"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(ini());
        ports::Profile(ini()).writeString(c.section, c.key, c.value);
        core::readConfiguration(t.cx, ini(), nullptr);
        const xbase::Value& v = var(c.variable);
        // Numbers go through resultText, which may pad them on the left, so leading blanks are
        // stripped next.
        std::string got = v.isText() ? v.str() : std::string(xbase::resultText(v));
        while (!got.empty() && got.front() == ' ') got.erase(0, 1);
        EXPECT_EQ(got, c.want) << c.key << "=" << c.value;
        // The file keeps what the site wrote.
        EXPECT_EQ(ports::Profile(ini()).readString(c.section, c.key, "?"), c.value);
    }
}

TEST_F(StartupTest, TheOutputResetIsSentOnlyForAPortBelow255) {
    // Of the ports tried, only 254 triggers the reset, and it passes Reset's value 6; 255 and 0
    // send nothing.
    start("[Comm]\r\nI/O=255\r\nReset=6\r\n");
    EXPECT_TRUE(resets.empty());
    start("[Comm]\r\nI/O=254\r\nReset=6\r\n");
    EXPECT_EQ(resets, std::vector<int>{6});
    // resets accumulates across starts, so it is cleared before the next check.
    resets.clear();
    start("[Comm]\r\nI/O=0\r\n");
    EXPECT_TRUE(resets.empty());
}

TEST_F(StartupTest, APathWithoutADotGetsIni) {
    // With no argument the name is TRUCK.INI. Only the last path component decides whether .ini is
    // added, so a dot in a folder name does not count.
    EXPECT_EQ(core::configPath(std::nullopt), "TRUCK.INI");
    EXPECT_EQ(core::configPath(std::string_view("/site/weigh")), "/site/weigh.ini");
    EXPECT_EQ(core::configPath(std::string_view("/site.d/weigh")), "/site.d/weigh.ini");
    EXPECT_EQ(core::configPath(std::string_view("/site/weigh.cfg")), "/site/weigh.cfg");
    // The program reads and writes that name.
    std::string arg = dir.file("SITE2");
    core::readConfiguration(t.cx, core::configPath(std::string_view(arg)), nullptr);
    EXPECT_TRUE(std::filesystem::exists(arg + ".ini"));
    // No file is created under the bare name.
    EXPECT_FALSE(std::filesystem::exists(arg));
    EXPECT_EQ(t.cx.text("VARFILE"), arg + ".ini");
}

TEST_F(StartupTest, AnUnwritableFolderRunsOnDefaults) {
    TempDir::write(dir.file("plain"), "x");
    // TRUCK.INI cannot be created beneath a regular file, yet start-up goes on with defaults such
    // as CTABLE Group and NINTERV 300.
    core::readConfiguration(t.cx, dir.file("plain/TRUCK.INI"), nullptr);
    EXPECT_EQ(t.cx.text("CTABLE"), "Group");
    EXPECT_EQ(var("NINTERV").num(), 300);
}

TEST(FontCheck, HeightBounds) {
    using H = std::array<std::string, 6>;
    struct Case {
        H in, want;
    };
    // Each row gives six height strings and the values checkFontHeights must return. Unreadable
    // entries become -16 in the first three slots and -30 in the fourth, as the last row shows.
    const Case cases[] = {
        {{"-10", "-10", "-10", "30", "50", "80"}, {"-16", "-16", "-16", "30", "50", "80"}},
        {{"-16", "15", "-17", "20", "-29", "29"}, {"-16", "-16", "-17", "-30", "-30", "-30"}},
        {{"20", "-15.9", "16.5", "30", "50", "80"}, {"20", "-16", "16.5", "30", "50", "80"}},
        {{"16", "16", "16", "-30", "-90", "-40"}, {"16", "16", "16", "-30", "-90", "-90"}},
        // Slot 4 wins only when strictly taller than what slots 5 and 6 gave.
        {{"16", "16", "16", "-95", "-90", "-40"}, {"16", "16", "16", "-95", "-90", "-95"}},
        {{"16", "16", "16", "90", "-90", "-40"}, {"16", "16", "16", "90", "-90", "-90"}},
        {{"abc", "", "16", "x", "31", "30"}, {"-16", "-16", "16", "-30", "31", "31"}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::checkFontHeights(c.in), c.want);
}

TEST(StartupScreenFont, FromTheFontZeroKeys) {
    testsupport::TestContext t;
    t.cx.setText("CFONT0", "MS Sans Serif");
    t.cx.setText("CWIDTH0", "7");
    t.cx.setText("CHEIGHT0", "10");
    // The face comes from CFONT0, and the width and height are the CWIDTH0 and CHEIGHT0 texts
    // turned into integers.
    auto f = core::screenFont(t.cx);
    EXPECT_EQ(f.face, "MS Sans Serif");
    EXPECT_EQ(f.width, 7);
    EXPECT_EQ(f.height, 10);
}

}  // namespace

// Before a site opens, its data folder must keep byte-range locks between processes.
TEST(SiteLocksTest, ASiteOnAShareThatDropsLocksIsRefusedWithTheFolderNamed) {
    testsupport::SiteContext site;
    // With the default lock probe the test site's folder is accepted.
    EXPECT_EQ(core::siteLockRefusal(site.cx), std::nullopt);
    // A probe that returns true for each call makes the check refuse the folder.
    std::optional<std::string> refusal = core::siteLockRefusal(site.cx, [](int, off_t) { return true; });
    ASSERT_TRUE(refusal.has_value());
    // The refusal starts with the data folder's path and points to docs/deployment.md.
    EXPECT_EQ(refusal->rfind("RECORD LOCKS DO NOT WORK IN THE DATA FOLDER " + site.dir.path(), 0), 0u) << *refusal;
    EXPECT_NE(refusal->find("docs/deployment.md"), std::string::npos);
}
