#pragma once
// Reading WAV files for playback: RIFF/WAVE with PCM samples of 8, 16, 24 or 32 bits
// (also in the extensible header), converted to signed 16-bit interleaved samples.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PcmSound {
    int channels = 1;
    int rate = 22050;
    std::vector<std::int16_t> samples;  // interleaved, channels per frame
    double seconds() const { return channels > 0 && rate > 0 ? double(samples.size()) / channels / rate : 0.0; }
};

// The sound of a WAV file's bytes; nullopt when they are not a WAV file this can play.
std::optional<PcmSound> parseWav(std::string_view bytes);
std::optional<PcmSound> loadWav(const std::string& path);

// A sine tone.
PcmSound makeTone(int frequencyHz, int durationMs, int rate = 22050);

}  // namespace platform
