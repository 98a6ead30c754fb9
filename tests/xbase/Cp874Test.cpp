// Code page 874 against glibc's WINDOWS-874 table for every byte, and what happens to the
// bytes and characters that table does not know.
#include <gtest/gtest.h>
#include <iconv.h>

#include "xbase/Cp874.h"

using namespace xbase;

namespace {

// glibc's view of one byte: the UTF-8 text, or nullopt when it has no character.
std::optional<std::string> iconvByte(unsigned char b) {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-874");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return std::nullopt;
    return std::string(out, static_cast<std::size_t>(op - out));
}

TEST(Cp874, EveryByteAgreesWithIconv) {
    iconv_t probe = iconv_open("UTF-8", "WINDOWS-874");
    ASSERT_NE(probe, reinterpret_cast<iconv_t>(-1)) << "glibc lacks WINDOWS-874";
    iconv_close(probe);
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        auto want = iconvByte(static_cast<unsigned char>(b));
        std::string one(1, static_cast<char>(b));
        std::string got = cp874ToUtf8(one);
        if (want) {
            ++defined;
            EXPECT_TRUE(cp874Defined(static_cast<unsigned char>(b))) << b;
            EXPECT_EQ(got, *want) << "byte " << b;
        } else {
            EXPECT_FALSE(cp874Defined(static_cast<unsigned char>(b))) << b;
        }
        // Every byte, defined or not, comes back unchanged.
        EXPECT_EQ(utf8ToCp874(got), one) << "byte " << b;
    }
    EXPECT_EQ(defined, 225);
}

TEST(Cp874, UndefinedBytesUsePrivateCharacters) {
    EXPECT_EQ(cp874ToUnicode(0xDB), U'\xF7DB');
    EXPECT_EQ(cp874ToUnicode(0xFF), U'\xF7FF');
    EXPECT_EQ(unicodeToCp874(U'\xF7DB'), 0xDB);
    EXPECT_EQ(unicodeToCp874(U'\xF7A1'), -1);  // 0xA1 has its own character (U+0E01)
}

TEST(Cp874, ThaiTextRoundTrips) {
    std::string thai = "หนึ่งพันสองร้อยบาทถ้วน ABC 123";
    std::string bytes = utf8ToCp874(thai);
    EXPECT_EQ(bytes.size(), 30u);                           // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xCB);  // ห
    EXPECT_EQ(cp874ToUtf8(bytes), thai);
}

TEST(Cp874, WhatCp874CannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(utf8ToCp874("a\xC3\xA9z"), "a?z");        // é
    EXPECT_EQ(utf8ToCp874("\xE2\x82\xAC"), "\x80");     // the euro sign is there
    EXPECT_EQ(utf8ToCp874("x\xFFy"), "x?y");            // not UTF-8
    EXPECT_EQ(utf8ToCp874("\xE0\xB8"), "??");           // cut short
    EXPECT_EQ(utf8ToCp874("\xC0\xAF"), "??");           // overlong
    EXPECT_EQ(utf8ToCp874("\xED\xA0\x80"), "???");      // a surrogate
    EXPECT_EQ(utf8ToCp874("\xF0\x9F\x98\x80!"), "?!");  // beyond the BMP
}

}  // namespace
