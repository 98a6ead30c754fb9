/*
 * Parses one port's fixed-column setting string using 1-based substrings and the system's lenient
 * text-to-number rule.
 */
#include "scale/PortSetting.h"

#include <cmath>

namespace scale {

std::string_view substr1(std::string_view text, size_t pos, size_t len) {
    // Position 0 is read as 1, a start past the end gives an empty view, and len is cut short at
    // the end of the text.
    if (pos == 0) pos = 1;
    if (pos > text.size()) return {};
    return text.substr(pos - 1, len);
}

double textToNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    double v = 0;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        digits = true;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v += (s[i] - '0') * scale;
            scale /= 10;
            digits = true;
            ++i;
        }
    }
    // A lone sign or point, as in "-" or ".", has no digits and gives 0.
    if (!digits) return 0;
    return negative ? -v : v;
}

namespace {
// A three-digit field as a whole number; fields are at most three characters long.
int field(std::string_view text, size_t pos) {
    // The number is truncated toward zero, so "2.9" gives 2; a missing field gives 0.
    return static_cast<int>(std::trunc(textToNumber(substr1(text, pos, 3))));
}
}  // namespace

PortSetting PortSetting::parse(std::string_view text) {
    PortSetting p;
    // For the default string this is "9600,E,7,1".
    p.lineParams = std::string(substr1(text, 2, 10));
    // A string too short to hold a field sets that field to 0, not to the member's default.
    p.startChar = field(text, 13);
    p.headerLen = field(text, 17);
    p.weightLen = field(text, 21);
    return p;
}

}  // namespace scale
