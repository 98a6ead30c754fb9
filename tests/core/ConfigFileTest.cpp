#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "core/ConfigFile.h"
#include "core/ConfigKeys.h"
#include "ports/WholeFile.h"

namespace fs = std::filesystem;

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    std::string get() { return testsupport::TempDir::read(path); }
    testsupport::TempDir tmp{"ts-config"};
    std::string dir = tmp.path(), path = tmp.file("TRUCK.INI");
};

std::string valueOf(const std::vector<core::ConfigValue>& vs, const std::string& var) {
    for (const auto& v : vs)
        if (v.variable == var) return v.text;
    return "<absent>";
}

TEST_F(ConfigFileTest, AFirstStartWritesEveryKeyInReadingOrder) {
    ports::Profile p(path);
    auto vs = core::readConfigFile(p);
    ASSERT_EQ(vs.size(), core::configKeys().size());

    // Rebuild the expected file: sections in first-use order, keys in reading order.
    std::string want, section;
    for (const auto& k : core::configKeys()) {
        if (k.section != section) {
            if (!section.empty()) want += "\r\n";
            section = k.section;
            want += "[" + section + "]\r\n";
        }
        want += std::string(k.key) + "=" + std::string(k.def) + "\r\n";
    }
    EXPECT_EQ(get(), want);
    EXPECT_EQ(valueOf(vs, "CDRV4"), ".\\WORK\\");
    EXPECT_EQ(valueOf(vs, "CIOADD6"), "001");
    EXPECT_EQ(valueOf(vs, "CPORTDEV1"), "/dev/ttyS0");
}

TEST_F(ConfigFileTest, OnlyKeysTheFileLacksAreWrittenAndAllInOneWrite) {
    std::ofstream(path, std::ios::binary)
        << "; my site\r\n[comm]\r\nstable = 3\r\nDefault=951\r\nPort#1 = 09600,E,7,1,002,005,005\r\n"
           "[Misc]\r\nSound=N\r\nColour=blue\r\n";
    ports::Profile p(path);
    int writes = 0;
    ports::WholeFile::setFaultHook([&](ports::WholeFile::Step s) {
        if (s == ports::WholeFile::Step::Create) ++writes;
        return 0;
    });
    auto vs = core::readConfigFile(p);
    EXPECT_EQ(writes, 1) << "the missing keys, all at once";
    EXPECT_EQ(valueOf(vs, "CSTABLE"), "3");
    EXPECT_EQ(valueOf(vs, "CCPORT"), "951");
    EXPECT_EQ(valueOf(vs, "CSOUND"), "N");
    std::string f = get();
    // Keys the file has stay exactly as they were, the one holding its default too (its
    // spacing kept); unknown keys and comments survive; missing keys are added.
    EXPECT_NE(f.find("; my site\r\n[comm]\r\nstable = 3\r\nDefault=951\r\nPort#1 = 09600,E,7,1,002,005,005\r\n"),
              std::string::npos)
        << f;
    EXPECT_NE(f.find("[Misc]\r\nSound=N\r\nColour=blue\r\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Port#2=09600,E,7,1,002,005,005\r\n"), std::string::npos);

    // The next start finds every key: it writes nothing.
    writes = 0;
    auto again = core::readConfigFile(p);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(get(), f);
    ports::WholeFile::setFaultHook({});
}

// Stations starting while the settings editor saves, each in its own process: the starts
// add the keys the file lacks, the editors' saves change theirs, all on one file at once.
// Every value an editor saved last stands, and the file has every key.
TEST_F(ConfigFileTest, SettingsSavedWhileStationsStartAllStand) {
    std::ofstream(path, std::ios::binary) << "[Main]\r\nName=SITE\r\n";
    constexpr int kStarters = 3, kEditors = 2, kSaves = 25;
    // Each editor saves keys of its own (with values no default has) over and over.
    const std::vector<std::vector<std::pair<const char*, const char*>>> edited = {
        {{"Misc", "PageL"}, {"Assign", "Table"}}, {{"Misc", "Sound"}, {"Comm", "Modem"}}};
    ASSERT_TRUE(testsupport::runForked(kStarters + kEditors, [&](int i) {
        ports::Profile p(path);
        bool ok = true;
        if (i < kStarters) {
            for (int n = 0; n < 3; ++n) ok = core::readConfigFile(p).size() == core::configKeys().size() && ok;
            return ok;
        }
        for (int n = 1; n <= kSaves; ++n) {
            std::vector<ports::Profile::Setting> save;
            for (const auto& [section, key] : edited[static_cast<std::size_t>(i - kStarters)])
                save.push_back({section, key, "E" + std::to_string(n)});
            ok = p.write(save) && ok;
        }
        return ok;
    }));
    ports::Profile p(path);
    for (const auto& keys : edited)
        for (const auto& [section, key] : keys)
            EXPECT_EQ(p.readString(section, key, "(lost)"), "E" + std::to_string(kSaves)) << section << " " << key;
    for (const auto& k : core::configKeys())
        EXPECT_TRUE(p.read(k.section, k.key).has_value()) << k.section << " " << k.key << " missing";
    EXPECT_EQ(p.readString("Main", "Name", ""), "SITE");
}

TEST_F(ConfigFileTest, AnUnwritableFolderLeavesTheRunOnDefaults) {
    std::ofstream(dir + "/plain") << "x";
    ports::Profile p(dir + "/plain/TRUCK.INI");
    auto vs = core::readConfigFile(p);
    EXPECT_EQ(valueOf(vs, "CTABLE"), "Group");
    EXPECT_EQ(valueOf(vs, "NINTERV"), "300");
}

}  // namespace
