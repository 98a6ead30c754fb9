#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "core/ConfigFile.h"
#include "core/ConfigKeys.h"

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

TEST_F(ConfigFileTest, OnlyKeysHoldingTheirDefaultAreWrittenBack) {
    std::ofstream(path, std::ios::binary)
        << "; my site\r\n[comm]\r\nstable = 3\r\nDefault=951\r\n[Misc]\r\nSound=N\r\nColour=blue\r\n";
    ports::Profile p(path);
    auto vs = core::readConfigFile(p);
    EXPECT_EQ(valueOf(vs, "CSTABLE"), "3");
    EXPECT_EQ(valueOf(vs, "CCPORT"), "951");
    EXPECT_EQ(valueOf(vs, "CSOUND"), "N");
    std::string f = get();
    // The default-valued key is rewritten (same value, its spacing normalised); the
    // others stay exactly as they were, and unknown keys and comments survive.
    EXPECT_NE(f.find("; my site\r\n[comm]\r\nstable=3\r\nDefault=951\r\n"), std::string::npos) << f;
    EXPECT_NE(f.find("[Misc]\r\nSound=N\r\nColour=blue\r\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Port#1=09600,E,7,1,002,005,005\r\n"), std::string::npos);
}

TEST_F(ConfigFileTest, AnUnwritableFolderLeavesTheRunOnDefaults) {
    std::ofstream(dir + "/plain") << "x";
    ports::Profile p(dir + "/plain/TRUCK.INI");
    auto vs = core::readConfigFile(p);
    EXPECT_EQ(valueOf(vs, "CTABLE"), "Group");
    EXPECT_EQ(valueOf(vs, "NINTERV"), "300");
}

}  // namespace
