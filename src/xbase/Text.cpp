/*
 * Out-of-line byte-text helpers: case mapping of ASCII letters only, control bytes shown as ?,
 * blank trimming and case-blind equality.
 */
#include "xbase/Text.h"

namespace xbase {

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upperAscii(c);
    return r;
}

std::string shownControls(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (isControl(c)) c = '?';
    return r;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lowerAscii(c);
    return r;
}

// Only spaces are trimmed; tabs and other bytes stay.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Texts of different lengths differ at once; otherwise bytes compare after ASCII upper-casing,
    // so all other bytes must match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace xbase
