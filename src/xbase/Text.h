#pragma once
// Small byte-text helpers shared by the runtime. Texts are code page 874 bytes; only the
// ASCII letters have a case.
#include <string>
#include <string_view>

namespace xbase {

inline char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Without leading and trailing blanks (spaces only).
std::string_view trimBlanks(std::string_view s);
// Case-insensitive equality of ASCII names.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace xbase
