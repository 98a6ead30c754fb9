#include "platform/Wav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/AlsaSound.h"

namespace {

using namespace platform;

std::string wav(int channels, int rate, int bits, const std::string& data, int format = 1) {
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                      le(channels * bits / 8, 2) + le(bits, 2);
    std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(data.size(), 4) + data;
    return "RIFF" + le(body.size(), 4) + body;
}

TEST(Wav, PcmSamplesAreReadAsSigned16Bit) {
    auto s16 = parseWav(wav(2, 8000, 16, std::string("\x01\x02\xff\xff\x00\x80\x10\x00", 8)));
    ASSERT_TRUE(s16);
    EXPECT_EQ(s16->channels, 2);
    EXPECT_EQ(s16->rate, 8000);
    EXPECT_EQ(s16->samples, (std::vector<std::int16_t>{0x0201, -1, -32768, 16}));
    auto s8 = parseWav(wav(1, 11025, 8, std::string("\x80\xff\x00", 3)));
    ASSERT_TRUE(s8);
    EXPECT_EQ(s8->samples, (std::vector<std::int16_t>{0, 127 << 8, -32768}));
    auto s24 = parseWav(wav(1, 11025, 24, std::string("\x00\x34\x12", 3)));
    ASSERT_TRUE(s24);
    EXPECT_EQ(s24->samples, (std::vector<std::int16_t>{0x1234}));
}

TEST(Wav, WhatIsNotAPlayableWavIsRefused) {
    const std::string good = wav(1, 8000, 16, std::string(100, '\0'));
    EXPECT_TRUE(parseWav(good));
    EXPECT_FALSE(parseWav(""));
    EXPECT_FALSE(parseWav("RIFF"));
    EXPECT_FALSE(parseWav("not a wav file at all, just text"));
    EXPECT_FALSE(parseWav(wav(1, 8000, 16, "", 3)));             // floating point samples
    EXPECT_FALSE(parseWav(wav(0, 8000, 16, "")));                // no channels
    EXPECT_FALSE(parseWav(wav(1, 8000, 12, "")));                // odd sample size
    EXPECT_FALSE(parseWav(wav(1, 8000, 16, "").substr(0, 30)));  // format chunk cut
    // Every cut of a good file is either refused or read without running past its end.
    for (size_t n = 0; n <= good.size(); ++n) parseWav(good.substr(0, n));
    auto cut = parseWav(good.substr(0, good.size() - 50));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->samples.size(), 25u);
}

TEST(Wav, TheDemoSiteSoundsAreReadable) {
    for (const char* f : {"TSound12.wav", "Number00.wav", "Number21.wav"}) {
        auto s = loadWav(std::string(TS_SOURCE_DIR) + "/site/sounds/" + f);
        ASSERT_TRUE(s) << f;
        EXPECT_GT(s->seconds(), 0.05) << f;
        EXPECT_LT(s->seconds(), 5.0) << f;
    }
}

// Without an audio device (or with one) playing never hangs: a sound played to its end
// returns within its own length and a margin; a bad file is ignored.
TEST(AlsaSound, PlayingNeverWaitsForEver) {
    AlsaSound sound;
    const std::string file = std::string(TS_SOURCE_DIR) + "/site/sounds/Number01.wav";
    const double secs = loadWav(file)->seconds();
    auto t0 = std::chrono::steady_clock::now();
    sound.playFile(file, true);
    sound.playFile(file, false);
    sound.playFile(file, false);  // replaces the one before
    sound.tone(900, 55);
    sound.playFile("/nonexistent/x.wav", true);
    sound.playFile(std::string(TS_SOURCE_DIR) + "/README.md", true);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 2 * secs + 0.055 + 6.0);
}

}  // namespace
