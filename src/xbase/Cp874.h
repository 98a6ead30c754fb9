#pragma once
// Code page 874 (Thai, the Windows variant) to and from UTF-8. Texts stay CP874 bytes
// inside the runtime, as on disk and in scripts; they are converted only where they meet
// the screen.
//
// 225 of the 256 bytes have a character (ASCII, the euro sign, a few punctuation marks in
// 0x80-0x9F, no-break space and the Thai block). The 31 undefined bytes (0x81-0x84,
// 0x86-0x90, 0x98-0x9F, 0xDB-0xDE, 0xFC-0xFF) become the private-use characters
// U+F700 + byte, and those characters convert back to the same byte, so a text passed
// through the screen and back keeps every byte. A character CP874 cannot hold, and every
// byte of malformed UTF-8, becomes '?'.
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

// The Unicode code point of a CP874 byte (for an undefined byte: U+F700 + byte).
char32_t cp874ToUnicode(unsigned char byte);
// A Thai vowel or tone mark written above or below its consonant: it takes no column of
// its own and never stands apart from the consonant before it.
inline bool cp874IsMark(unsigned char byte) {
    return byte == 0xD1 || (byte >= 0xD4 && byte <= 0xDA) || (byte >= 0xE7 && byte <= 0xEE);
}
// True when the byte has a character of its own in CP874.
bool cp874Defined(unsigned char byte);
// The CP874 byte of a code point, or -1 when CP874 has none.
int unicodeToCp874(char32_t cp);

std::string cp874ToUtf8(std::string_view bytes);
std::string utf8ToCp874(std::string_view utf8);

}  // namespace xbase
