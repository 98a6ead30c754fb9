/*
 * Tests the decoding of a scale indicator's frames: the 8-character bit text of a status byte, the
 * number read from a weight field, the sign mode chosen by the Minus setting, and the weight text
 * shown to the user. A FrameCutter is fed received bytes and keeps one frame from the start
 * character on. decodeFrame then reads the status and weight fields of that frame at positions
 * given by a FrameFormat. If the weight field is damaged, it returns the caller's previous weight.
 * The round-trip test checks decodeFrame against scalesim::encodeFrame for several layouts and
 * every sign mode.
 */
#include "scale/Frame.h"

#include <gtest/gtest.h>

#include <utility>

#include "FrameEncoder.h"
#include "scale/WeightText.h"

namespace {

using namespace scale;

TEST(Frame, BitText) {
    struct Case {
        std::int64_t n;
        const char* bits;
    };
    // DEC2BIN clamps to 0..255 and writes the most significant bit first, so 256 and 1000 give all
    // ones and -5 gives all zeros.
    const Case cases[] = {{0, "00000000"},    {1, "00000001"},    {2, "00000010"},   {0x20, "00100000"},
                          {0x22, "00100010"}, {128, "10000000"},  {254, "11111110"}, {255, "11111111"},
                          {256, "11111111"},  {1000, "11111111"}, {-5, "00000000"}};
    for (const Case& c : cases) EXPECT_EQ(DEC2BIN(c.n), c.bits) << c.n;
}

TEST(Frame, WeightFieldNumber) {
    struct Case {
        const char* field;
        std::int64_t expected;
    };
    // Judging by these cases, digits are collected while spaces, letters and dots are skipped
    // ("012.5" gives 125, "kg 12" gives 12). A leading sign counts ("  -45"), but a minus after
    // digits ends the number ("12-34" gives 12) and "+-12" yields 0. A field with no digits yields
    // 0, not the previous weight.
    const Case cases[] = {
        {"12340", 12340},
        {"012.5", 125},
        {" 9800", 9800},
        {"  -45", -45},
        {"+0450", 450},
        {"     ", 0},
        {"", 0},
        {"kg 12", 12},
        {"12-34", 12},
        {"+-12", 0},
        {"1 2 3", 123},
        {"-", 0},
        {"\x7f"
         "55",
         55},
        {"99999999999999999999", kMaxWeight},  // never beyond the kept range
    };
    for (const Case& c : cases) EXPECT_EQ(RDVAL(c.field, 777), c.expected) << c.field;
    // A control character anywhere: the previous weight.
    EXPECT_EQ(RDVAL(std::string_view("12\r40", 5), 777), 777);
    // The explicit length of 5 keeps the leading NUL byte, which a C string would end on.
    EXPECT_EQ(RDVAL(std::string_view("\0"
                                     "1234",
                                     5),
                    -3),
              -3);
}

// The default layout with a chosen Minus setting; signMode converts the text to the enum.
FrameFormat defaults(std::string minus = "0") {
    FrameFormat f;
    f.minus = signMode(minus);
    return f;
}

// Feeding everything at once must complete a frame; otherwise decodeFrame would be handed a
// partial one.
std::int64_t cutAndDecode(std::string_view received, const FrameFormat& f, std::int64_t previous) {
    FrameCutter cut(f);
    cut.feed(received);
    EXPECT_TRUE(cut.complete());
    return decodeFrame(cut.frame(), f, previous);
}

TEST(Frame, WorkedExamples) {
    struct Case {
        const char* what;
        std::string received;
        std::string minus;
        std::int64_t previous;
        std::int64_t expected;
    };
    // In the default layout the status is the third byte and, in StatusBit7 mode, bit text
    // position 7 (value 2) is the sign: 0x20 is "00100000" (positive) and 0x22 is "00100010"
    // (negative). The weight is bytes five to nine after the leading "0", so "012340" reads as
    // 12340.
    const Case cases[] = {
        {"status 0x20",
         std::string("\x02\x20\x20\x20"
                     "01234"
                     "0",
                     10),
         "0", 0, 12340},
        {"status 0x22",
         std::string("\x02\x20\x22\x20"
                     "01234"
                     "0",
                     10),
         "0", 0, -12340},
        {"< with Minus 2", std::string("\x02WT <00450", 10), "2", 0, -450},
        {"< ignored with Minus 0", std::string("\x02WT <00450", 10), "0", 0, 450},
        {"control character",
         std::string("\x02\x20\x20\x20"
                     "012\r40",
                     10),
         "0", 8765, 8765},
        {"control character keeps a negative previous weight",
         std::string("\x02\x20\x22\x20"
                     "012\r40",
                     10),
         "0", -450, -450},
        {"bytes before the start, second frame dropped",
         std::string("\x20"
                     "500\x02\x20\x20\x20"
                     "0 9800\x02\x20\x20\x20"
                     "01111",
                     20),
         "0", 0, 9800},
    };
    // The last case shows that bytes before the start character are dropped and that, once a frame
    // is complete, a second frame is not appended to it.
    for (const Case& c : cases)
        EXPECT_EQ(cutAndDecode(c.received, defaults(c.minus), c.previous), c.expected) << c.what;
}

// The Minus setting as the system compares texts: by its first characters.
TEST(Frame, TheMinusSettingNamesItsSignModeByItsBeginning) {
    // Only the first character selects the mode, so "25" acts as "2". An empty text, "0", "1", "4"
    // or a leading space all fall back to StatusBit7.
    const std::pair<const char*, SignMode> cases[] = {
        {"0", SignMode::StatusBit7}, {"1", SignMode::StatusBit7}, {"", SignMode::StatusBit7},
        {"2", SignMode::LessThan},   {"25", SignMode::LessThan},  {"3", SignMode::StatusBit},
        {"3X", SignMode::StatusBit}, {"4", SignMode::StatusBit7}, {" 2", SignMode::StatusBit7},
    };
    for (const auto& [minus, mode] : cases) EXPECT_EQ(signMode(minus), mode) << '"' << minus << '"';
}

TEST(Frame, SignModeThreeUsesTheConfiguredBit) {
    FrameFormat f = defaults("3");
    f.signBit = 1;  // the bit of value 128
    // signBit counts bit-text positions from the left, starting at 1. 0xA0 is "10100000", so
    // position 1 is set and the weight is negative; 0x22 has a 0 there and stays positive.
    EXPECT_EQ(decodeFrame(std::string("\x02\x20\xA0\x20"
                                      "00100",
                                      9)
                              .append("0"),
                          f, 0),
              -1000);
    EXPECT_EQ(decodeFrame(std::string("\x02\x20\x22\x20"
                                      "00100",
                                      9)
                              .append("0"),
                          f, 0),
              1000);
    f.signBit = 9;  // outside the bit text: never negative
    // With signBit at 9, even 0xFF leaves the weight positive.
    EXPECT_EQ(decodeFrame(std::string("\x02\x20\xFF\x20"
                                      "00100",
                                      9)
                              .append("0"),
                          f, 0),
              1000);
    FrameFormat g = defaults();
    g.statusPos = 40;  // outside the frame: no status, no sign
    EXPECT_EQ(decodeFrame(std::string("\x02\x20\x22\x20"
                                      "00100",
                                      9)
                              .append("0"),
                          g, 0),
              1000);
}

TEST(Frame, CutterKeepsOnlyBytesFromTheStartCharacterOn) {
    FrameFormat f = defaults();
    FrameCutter cut(f);
    // feed returns how many bytes it consumed. Bytes before a start character are consumed and
    // dropped.
    EXPECT_EQ(cut.feed("abc"), 3u);
    EXPECT_FALSE(cut.sawStart());
    EXPECT_TRUE(cut.frame().empty());
    // A frame split over two reads is completed from the second; the rest is left over.
    EXPECT_EQ(cut.feed(std::string("xx\x02\x20\x20", 5)), 5u);
    EXPECT_TRUE(cut.sawStart());
    EXPECT_FALSE(cut.complete());
    // The frame already holds three bytes, so only seven of these eleven are taken. The frame
    // becomes "\x02" followed by three spaces and "012345", whose weight field is "12345"; "6789"
    // is left unconsumed.
    EXPECT_EQ(cut.feed("\x20"
                       "0123456789"),
              7u);
    EXPECT_TRUE(cut.complete());
    EXPECT_EQ(decodeFrame(cut.frame(), f, 0), 12345);
    // Odd layouts never read outside the frame.
    FrameFormat odd = defaults();
    odd.headerLen = 0;
    odd.weightLen = 0;
    // Even with no header and no weight, the frame length is 1, because the frame must hold the
    // start character.
    EXPECT_EQ(odd.length(), 1);
    // An empty weight field yields 0, not the previous weight.
    EXPECT_EQ(decodeFrame("\x02", odd, 5), 0);
    odd.weightLen = 3;  // the weight field then starts with the start character, a control character
    EXPECT_EQ(decodeFrame("\x02"
                          "12",
                          odd, 5),
              5);
}

// The virtual indicator's frames decode to what it was told to send, for every layout and
// sign mode it offers.
TEST(Frame, IndicatorFramesRoundTrip) {
    struct Layout {
        int start, header, weight, status;
        const char* minus;
        int signBit;
    };
    const Layout layouts[] = {{2, 5, 5, 3, "0", 7},  {2, 5, 5, 3, "2", 7}, {2, 5, 6, 2, "3", 3},
                              {13, 7, 8, 4, "3", 1}, {2, 3, 7, 2, "0", 7}, {65, 6, 6, 6, "3", 8}};
    for (const Layout& l : layouts) {
        // Each layout is start character, header length, weight length, status position, sign mode
        // and sign bit. The start characters 13 and 65 check that a start other than STX also
        // round-trips.
        FrameFormat f{l.start, l.header, l.weight, l.status, signMode(l.minus), l.signBit};
        for (std::int64_t w : {0LL, 1LL, 450LL, -450LL, 12340LL, -12340LL, 99999LL}) {
            std::string frame = scalesim::encodeFrame(w, f);
            // The encoder must produce exactly the decoder's frame length; otherwise the cutter
            // and the decoder would disagree.
            ASSERT_EQ(static_cast<int>(frame.size()), f.length());
            EXPECT_EQ(decodeFrame(frame, f, 0), w) << "start " << l.start << " minus " << l.minus << " w " << w;
        }
        // The encoder's damaged flag gives a frame that decodes to the previous weight, 42, not
        // 123.
        EXPECT_EQ(decodeFrame(scalesim::encodeFrame(123, f, true), f, 42), 42);
    }
}

TEST(WeightText, PictureAndUnit) {
    struct Case {
        std::int64_t w;
        const char* text;
    };
    // The picture has seven characters including separators and sign: 999,999 and -99,999 fit,
    // while 1000000 and -100000 turn into asterisks.
    const Case cases[] = {{0, "0 Kg."},
                          {12340, "12,340 Kg."},
                          {-450, "-450 Kg."},
                          {999999, "999,999 Kg."},
                          {1000000, "******* Kg."},
                          {-99999, "-99,999 Kg."},
                          {-100000, "******* Kg."},
                          {1000, "1,000 Kg."}};
    for (const Case& c : cases) EXPECT_EQ(weightText(c.w), c.text) << c.w;
}

}  // namespace
