/*
 * Checks that ports::resolvePath turns a path in any letter case, with slashes or backslashes,
 * into the file's real spelling on disk, and that pathExists matches the same way. Each test
 * builds a fresh temporary tree and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ports/Paths.h"

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/ts-paths-XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root + "/Data/sounds");
        std::ofstream(root + "/Data/Company.dbf") << "x";
        std::ofstream(root + "/Data/sounds/TSound01.wav") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

TEST_F(PathsTest, CallersInAnyLetterCaseReachTheSameFile) {
    std::string want = root + "/Data/Company.dbf";
    for (const char* spelled : {"/Data/Company.dbf", "/DATA/COMPANY.DBF", "/data/company.dbf", "\\data\\Company.DBF"}) {
        std::string p = root + spelled;
        EXPECT_EQ(ports::resolvePath(p), want) << spelled;
    }
    EXPECT_EQ(ports::resolvePath(root + "\\DATA\\SOUNDS\\tsound01.WAV"), root + "/Data/sounds/TSound01.wav");
}

TEST_F(PathsTest, AMissingFileKeepsTheCallersNameInTheFoundFolder) {
    EXPECT_EQ(ports::resolvePath(root + "/DATA/wdata.dbf"), root + "/Data/wdata.dbf");
    // Folders found on disk take their real case; from the first missing folder on, the caller's
    // spelling stays.
    EXPECT_EQ(ports::resolvePath(root + "/DATA/NEW/x.dbf"), root + "/Data/NEW/x.dbf");
    EXPECT_FALSE(ports::pathExists(root + "/data/wdata.dbf"));
    EXPECT_TRUE(ports::pathExists(root + "/data/COMPANY.dbf"));
}
