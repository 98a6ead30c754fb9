#pragma once
// Sound output: WAV files played asynchronously or to their end, and tones. The real
// implementation must be silent and harmless on a machine without an audio device and
// must never wait for ever; tests use RecordingSound.
#include <string>
#include <vector>

namespace ports {

class Sound {
public:
    virtual ~Sound() = default;
    // Plays a WAV file; with wait true returns when it has ended.
    virtual void playFile(const std::string& path, bool wait) = 0;
    virtual void tone(int frequencyHz, int durationMs) = 0;
};

class RecordingSound final : public Sound {
public:
    // "play <path> sync|async" or "tone <hz> <ms>", in order.
    std::vector<std::string> played;
    void playFile(const std::string& path, bool wait) override {
        played.push_back("play " + path + (wait ? " sync" : " async"));
    }
    void tone(int frequencyHz, int durationMs) override {
        played.push_back("tone " + std::to_string(frequencyHz) + " " + std::to_string(durationMs));
    }
};

// Plays nothing: for command-line actions and automated runs.
class SilentSound final : public Sound {
public:
    void playFile(const std::string&, bool) override {}
    void tone(int, int) override {}
};

}  // namespace ports
