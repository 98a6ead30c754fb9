#pragma once
// The system's sounds: a fixed WAV file for each of thirteen events (TSOUND) and the
// accepted weight spoken in Thai from recorded number words (NSOUND). Files live in the
// folder "sounds" under the table folder (CDRV1); nothing is played when sounds are off
// or the file does not exist.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/Sound.h"

namespace core {

// Settings of the sounds.
struct SoundSettings {
    bool enabled = true;              // CSOUND "Y"
    std::string tableFolder = ".\\";  // CDRV1: the folder that holds sounds\ .

    // From the working variables, read through `lookup` (the text of a variable by name).
    static SoundSettings fromVariables(const std::function<std::string(std::string_view)>& lookup);
};

class SoundPlayer {
public:
    SoundPlayer(const SoundSettings& settings, ports::Sound& sound) : settings_(settings), sound_(sound) {}

    // Plays sounds\<prefix><NN>.wav; mode 1 returns at once, mode 0 when it has played.
    // Returns true.
    bool TSOUND(int number, int mode = 1, std::string_view prefix = "TSound");
    // Speaks a weight from the "Number" files, each played to its end; mode 0 adds the
    // closing word.
    void NSOUND(double weight, int mode = 0);

    // The file TSOUND plays for a number and prefix (folder name as configured, resolved
    // without regard to letter case).
    std::string soundPath(int number, std::string_view prefix) const;

    // Lets the user interface catch up before a weight is spoken (set by the view).
    std::function<void()> processEvents;

private:
    const SoundSettings& settings_;
    ports::Sound& sound_;
};

// The "Number" files that speak a weight, in order.
std::vector<int> spokenNumbers(double weight, int mode);

}  // namespace core
