#include <gtest/gtest.h>

#include "core/Scramble.h"

namespace {

using core::DECRYPT;
using core::ENCRYPT;

TEST(Scramble, KnownBytes) {
    EXPECT_EQ(ENCRYPT("abc"), std::string("\x62\xC2\x81", 3));
    EXPECT_EQ(ENCRYPT(""), "");
    EXPECT_EQ(DECRYPT(""), "");
    // Length 1: XOR with 1, no rotation.
    EXPECT_EQ(ENCRYPT("A"), "@");
}

TEST(Scramble, RoundTripsEveryByteAtEveryPosition) {
    for (std::size_t len : {1u, 6u, 8u, 9u, 255u, 256u, 300u}) {
        std::string t(len, '\0');
        for (std::size_t i = 0; i < len; ++i) t[i] = static_cast<char>((i * 37 + len) & 0xFF);
        EXPECT_EQ(DECRYPT(ENCRYPT(t)), t) << len;
        EXPECT_EQ(ENCRYPT(t).size(), len);
    }
}

TEST(Scramble, TheLengthEntersEveryByte) {
    // The same letters padded to another length scramble to other bytes.
    std::string six = ENCRYPT("ABC   "), eight = ENCRYPT("ABC     ");
    for (int i = 0; i < 3; ++i) EXPECT_NE(six[i], eight[i]) << i;
    // A blank password may scramble to bytes that include a blank or a 0 byte; they
    // are kept as they are.
    std::string blanks = ENCRYPT("      ");
    EXPECT_EQ(blanks.size(), 6u);
    EXPECT_EQ(DECRYPT(blanks), "      ");
}

}  // namespace
