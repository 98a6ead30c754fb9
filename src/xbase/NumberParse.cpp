#include <cmath>
#include <cstdlib>
#include <string>

#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace xbase {

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Scan {
    double value = 0;
    bool any = false;  // digits were read
};

// Leading white space, one sign touching the digits, digits, one point, digits.
Scan scanNumber(std::string_view s) {
    Scan r;
    std::size_t i = 0;
    while (i < s.size() && isWhite(s[i])) ++i;
    std::string buf;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) buf += s[i++];
    std::size_t start = buf.size();
    while (i < s.size() && isDigit(s[i])) buf += s[i++];
    if (i < s.size() && s[i] == '.') {
        buf += s[i++];
        while (i < s.size() && isDigit(s[i])) buf += s[i++];
    }
    for (std::size_t k = start; k < buf.size(); ++k)
        if (isDigit(buf[k])) r.any = true;
    if (r.any) r.value = std::strtod(buf.c_str(), nullptr);
    if (r.value == 0.0) r.value = 0.0;  // no negative zero
    return r;
}

}  // namespace

double textToNumber(std::string_view s) { return scanNumber(s).value; }

Value valOfText(std::string_view s) {
    double v = scanNumber(s).value;
    int len = static_cast<int>(s.size());
    std::size_t dot = s.find('.');
    int dec = dot == std::string_view::npos ? 0 : static_cast<int>(s.size() - dot - 1);
    if (dec == 0) {
        // Width: the whole length of the text (10 for an empty text).
        int width = len == 0 || len > 99 ? 0 : len;
        if (std::fabs(v) < 9.2e18 && v == std::trunc(v)) {
            auto n = static_cast<std::int64_t>(v);
            return Value::integer(n, width > 0 ? width : defaultIntWidth(n));
        }
        return Value::number(v, width > 0 ? width : defaultDoubleWidth(v), 0);
    }
    // Width: the characters before the first point, at least 1 (2 for a negative value);
    // decimals: every character after it.
    int width = static_cast<int>(dot);
    if (width < 1) width = 1;
    // A negative value keeps a column for its sign beside the 0: "-.5" is -0.5, not stars.
    if (v < 0 && width < 2) width = 2;
    if (width > 10) width = defaultDoubleWidth(v);
    if (dec > 60) dec = 60;
    return Value::number(v, width, dec);
}

}  // namespace xbase
