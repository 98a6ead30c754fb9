#pragma once
// Small byte-text helpers shared by the runtime. Texts are code page 874 bytes; only the
// ASCII letters have a case.
#include <string>
#include <string_view>

namespace xbase {

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A control byte (below the blank, or DEL): no character of a text.
inline bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Without leading and trailing blanks (spaces only).
std::string_view trimBlanks(std::string_view s);
// Without trailing blanks (spaces only), as a field's text is shown or compared.
inline std::string trimTrailing(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}
// Cut or blank-padded to exactly width bytes, as a field of that width holds it.
inline std::string padTo(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width < s.size() ? width : s.size()));
    out.resize(width, ' ');
    return out;
}
// The text with each control byte shown as "?", for printing what came from outside.
std::string shownControls(std::string_view s);
// Case-insensitive equality of ASCII names.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace xbase
