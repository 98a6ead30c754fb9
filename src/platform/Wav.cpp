/*
 * parseWav walks the RIFF chunks, keeping the fmt fields and the data chunk. It then checks the
 * format and converts every whole frame to 16-bit samples. loadWav reads a whole file into memory
 * and parses it, and makeTone builds a mono sine.
 */
#include "platform/Wav.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Reads little-endian values; the uint8_t casts keep bytes above 127 from sign-extending.
std::uint32_t le32(std::string_view b, size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

}  // namespace

std::optional<PcmSound> parseWav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::string_view data;
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        std::uint64_t size = le32(b, at + 4);
        size_t body = at + 8;
        size_t avail = b.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > avail) return std::nullopt;
            format = le16(b, body);
            channels = le16(b, body + 2);
            rate = le32(b, body + 4);
            bits = le16(b, body + 14);
            if (format == 0xFFFE && size >= 26) format = le16(b, body + 24);  // sub-format
            haveFmt = true;
        } else if (id == "data") {
            data = b.substr(body, std::min<std::uint64_t>(size, avail));  // a cut file plays what it has
            haveData = true;
        }
        // A chunk claiming more bytes than remain ends the walk, so the next offset is never
        // computed past the end.
        if (size > avail) break;
        // Chunks are padded to an even length, so a 5-byte body puts the next chunk 6 bytes on.
        at = body + size + (size & 1);
    }
    if (!haveFmt || !haveData || format != 1) return std::nullopt;
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return std::nullopt;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    const size_t width = static_cast<size_t>(bits / 8);
    const size_t frameBytes = width * static_cast<size_t>(channels);
    PcmSound s;
    s.channels = channels;
    s.rate = static_cast<int>(rate);
    // A trailing partial frame is dropped: 10 data bytes of 16-bit stereo (4-byte frames) give 2
    // frames, or 4 samples.
    const size_t frames = data.size() / frameBytes;
    s.samples.reserve(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
        size_t p = i * width;
        std::int16_t v;
        // 8-bit samples are unsigned around 128, so 255 becomes 127 << 8 = 32512 and 0 becomes
        // -32768. Wider samples keep only their top two bytes, so 24-bit loses its low byte.
        if (width == 1)
            v = static_cast<std::int16_t>((int(std::uint8_t(data[p])) - 128) << 8);
        else  // the two most significant bytes of a little-endian sample
            v = static_cast<std::int16_t>(le16(data, p + width - 2));
        s.samples.push_back(v);
    }
    return s;
}

std::optional<PcmSound> loadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return parseWav(bytes);
}

PcmSound makeTone(int frequencyHz, int durationMs, int rate) {
    PcmSound s;
    s.channels = 1;
    s.rate = rate;
    // A negative duration gives no samples. 500 ms at 22050 Hz gives 11025 samples, peaking at
    // ±12000.
    const int n = std::max(0, durationMs) * rate / 1000;
    s.samples.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s.samples[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * frequencyHz * i / double(rate)));
    return s;
}

}  // namespace platform
