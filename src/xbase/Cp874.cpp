/*
 * Converts between Windows code page 874 bytes and Unicode, one byte to one code point.
 * cp874Defined decides which bytes have a character, cp874ToUnicode and unicodeToCp874 map single
 * characters, and the two string functions walk UTF-8 out and in on top of them. Undefined bytes
 * pass through the private-use range, so a round trip keeps them.
 */
#include "xbase/Cp874.h"

namespace xbase {

namespace {

// 0x80-0x9F: the few characters Windows puts there; 0 marks an undefined byte.
constexpr char16_t kHigh80[32] = {
    0x20AC, 0,      0,      0,      0,      0x2026, 0,      0,       // 80-87
    0,      0,      0,      0,      0,      0,      0,      0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0,      0,      0,      0,      0,      0,      0,      0,       // 98-9F
};

// An undefined byte b maps to kPrivateBase + b; for example 0xDB becomes U+F7DB.
constexpr char32_t kPrivateBase = 0xF700;

}  // namespace

bool cp874Defined(unsigned char b) {
    if (b < 0x80) return true;
    if (b < 0xA0) return kHigh80[b - 0x80] != 0;
    if (b == 0xA0) return true;
    if (b <= 0xDA) return true;  // U+0E01 .. U+0E3A
    if (b < 0xDF) return false;  // DB-DE
    return b <= 0xFB;            // U+0E3F .. U+0E5B
}

char32_t cp874ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    if (!cp874Defined(b)) return kPrivateBase + b;
    if (b < 0xA0) return kHigh80[b - 0x80];
    if (b == 0xA0) return 0x00A0;
    // Every defined byte from 0xA1 on sits at the same offset in the Thai block: 0xA1 becomes
    // U+0E01.
    return 0x0E00 + (b - 0xA0);
}

int unicodeToCp874(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp == 0x00A0) return 0xA0;
    // The reverse of that offset. A code point that lands on 0xDB-0xDE is refused, because those
    // bytes have no character.
    if (cp >= 0x0E01 && cp <= 0x0E5B) {
        int b = static_cast<int>(cp - 0x0E00 + 0xA0);
        return cp874Defined(static_cast<unsigned char>(b)) ? b : -1;
    }
    if (cp >= kPrivateBase + 0x80 && cp <= kPrivateBase + 0xFF) {
        int b = static_cast<int>(cp - kPrivateBase);
        // Only the private code points of undefined bytes come back to their byte. U+F7A1, whose
        // byte has a Thai character, gives -1, which keeps the mapping one to one.
        return cp874Defined(static_cast<unsigned char>(b)) ? -1 : b;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh80[i] != 0 && kHigh80[i] == cp) return 0x80 + i;
    return -1;
}

static void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp874ToUtf8(std::string_view bytes) {
    std::string out;
    // cp874ToUnicode never goes past U+F7FF, so each byte needs at most three UTF-8 bytes.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) appendUtf8(out, cp874ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp874(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b0 = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int len = 0;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            len = 4;
        }
        // len stays 0 for 0xC0, 0xC1, a stray continuation byte or a lead above 0xF4. A sequence
        // cut off by the end of the text also fails here.
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto bk = static_cast<unsigned char>(s[i + k]);
            if ((bk & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (bk & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // Only the lead byte is dropped and the scan resumes at the next byte, so each byte of a
        // bad sequence gives its own '?'.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        int b = unicodeToCp874(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

}  // namespace xbase
