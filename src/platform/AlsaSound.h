#pragma once
// Sound output through ALSA's default device. One player thread plays one sound at a time;
// a sound started while another plays replaces it. Playing "to its end" waits at most the
// sound's length plus a margin, and a machine without an audio device plays nothing and
// returns at once.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Wav.h"
#include "ports/Sound.h"

namespace platform {

class AlsaSound final : public ports::Sound {
public:
    AlsaSound();
    ~AlsaSound() override;
    // A file that is missing or not a playable WAV is not played.
    void playFile(const std::string& path, bool wait) override;
    // A tone, played to its end.
    void tone(int frequencyHz, int durationMs) override;

private:
    void play(std::shared_ptr<const PcmSound> sound, bool wait);
    void run();
    void playNow(const PcmSound& sound, std::uint64_t generation);

    std::mutex mu_;
    std::condition_variable cv_;
    std::shared_ptr<const PcmSound> pending_;
    std::uint64_t generation_ = 0;  // of the newest sound; an older one stops playing
    std::uint64_t finished_ = 0;    // newest generation that has ended
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
