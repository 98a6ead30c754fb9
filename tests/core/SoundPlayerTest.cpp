/*
 * Tests the sound player. spokenNumbers turns a weight into the ordered list of number-word file
 * indexes. SoundPlayer plays TSoundNN and NumberNN wav files from the Sounds subfolder of the
 * table folder through a recording sound port. TSOUND plays asynchronously unless given mode 0.
 * NSOUND plays each word synchronously, skips files that do not exist, and calls processEvents.
 */
#include "core/SoundPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace core;
namespace fs = std::filesystem;

TEST(Nsound, NumberWordsInOrder) {
    struct Case {
        double weight;
        int mode;
        std::vector<int> files;
    };
    // Mode 0 ends each list with 21 and mode 1 leaves it off. Zero and negative weights give just
    // 0, fractions are dropped, and 1e10 yields only the closing 21.
    const Case cases[] = {
        {12340, 0, {1, 13, 2, 12, 3, 11, 4, 10, 21}},
        {21, 0, {22, 10, 16, 21}},
        {101, 0, {1, 11, 1, 21}},
        {11, 0, {10, 16, 21}},
        {10, 0, {10, 21}},
        {1, 0, {1, 21}},
        {20, 1, {22, 10}},  // mode 1: no closing word
        {0, 0, {0, 21}},
        {-450, 0, {0, 21}},
        {-1, 1, {0}},
        {1000000, 0, {1, 15, 21}},
        {11000000, 0, {10, 16, 15, 21}},
        {21000000, 0, {22, 10, 16, 15, 21}},
        {100000000, 0, {1, 11, 15, 21}},
        {987654321, 0, {9, 11, 8, 10, 7, 15, 6, 14, 5, 13, 4, 12, 3, 11, 22, 10, 16, 21}},
        {12340.6, 0, {1, 13, 2, 12, 3, 11, 4, 10, 21}},  // decimals are not spoken
        {1e10, 0, {21}},                                 // beyond the words: only the close
    };
    for (const Case& c : cases) EXPECT_EQ(spokenNumbers(c.weight, c.mode), c.files) << c.weight;
}

struct SoundFolder : ::testing::Test {
    // The process id keeps concurrent test runs from sharing one folder.
    fs::path dir = fs::temp_directory_path() / ("scale-sounds-" + std::to_string(::getpid()));
    ports::RecordingSound sound;
    SoundSettings settings;
    void SetUp() override {
        fs::create_directories(dir / "Sounds");
        for (const char* f : {"TSound03.wav", "Number01.wav", "Number13.wav", "Number21.wav"})
            std::ofstream(dir / "Sounds" / f) << "RIFF";
        // Without the closing separator, the player must add one before Sounds to reach the
        // expected file paths.
        settings.tableFolder = dir.string();  // without a closing separator
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const char* name) { return (dir / "Sounds" / name).string(); }
};

TEST_F(SoundFolder, TsoundPlaysAnExistingFileInTheGivenMode) {
    SoundPlayer p(settings, sound);
    EXPECT_TRUE(p.TSOUND(3));
    EXPECT_TRUE(p.TSOUND(3, 0));
    // There is no TSound04.wav, so nothing plays, yet TSOUND still returns true.
    EXPECT_TRUE(p.TSOUND(4));  // no such file: nothing
    EXPECT_EQ(sound.played, (std::vector<std::string>{"play " + file("TSound03.wav") + " async",
                                                      "play " + file("TSound03.wav") + " sync"}));
    sound.played.clear();
    // With sound disabled, neither TSOUND nor NSOUND reaches the port.
    settings.enabled = false;
    EXPECT_TRUE(p.TSOUND(3));
    p.NSOUND(10000);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(SoundFolder, NsoundPlaysEachExistingWordToItsEnd) {
    SoundPlayer p(settings, sound);
    int pumped = 0;
    p.processEvents = [&] { ++pumped; };
    p.NSOUND(10000);  // 01 13 21, all present
    // processEvents ran once for the three words.
    EXPECT_EQ(pumped, 1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"play " + file("Number01.wav") + " sync",
                                                      "play " + file("Number13.wav") + " sync",
                                                      "play " + file("Number21.wav") + " sync"}));
    sound.played.clear();
    // SetUp created no Number02.wav, so only Number13 plays, and mode 1 leaves off Number21.
    p.NSOUND(20000, 1);  // 02 13: 02 is missing
    EXPECT_EQ(sound.played, (std::vector<std::string>{"play " + file("Number13.wav") + " sync"}));
}

}  // namespace
