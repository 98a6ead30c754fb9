// The system's rounding helpers offered to formulas: XROUND and ZERO.
#include <cmath>

#include "xbase/Numbers.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

// XROUND(x, d): x scaled by 10^d goes up to the next whole number when its fraction is at
// least 0.499999 (so binary noise below a half still rounds up), else down; the integer
// part truncates toward zero, so negative values are cut toward zero. The result is then
// rounded with ROUND(., d).
Value XROUND(Runtime& rt, Args& a) {
    if (!a[0].isNumber() || !a[1].isNumber()) return argError(rt, a, 3106, "XROUND");
    double dd = count(a[1]);
    int d = dd > 15 ? 15 : dd < -15 ? -15 : static_cast<int>(dd);
    double scale = std::pow(10.0, d);
    double scaled = a[0].num() * scale;
    double ip = std::trunc(scaled);
    double r = (scaled - ip >= 0.499999) ? (ip + 1) / scale : ip / scale;
    r = roundHalfAway(r, d);
    if (d > 0) return makeDouble(r, d);
    return makeWhole(r, std::fabs(r) < 9.2e18 ? defaultIntWidth(static_cast<std::int64_t>(r)) : 20);
}

// ZERO(n, w): n right-aligned in w characters without decimals, trimmed, zero-filled on
// the left to exactly w characters (7, 2 gives "07"; a number too wide gives asterisks).
Value ZERO(Runtime& rt, Args& a) {
    if (!a[0].isNumber() || !a[1].isNumber()) return argError(rt, a, 3107, "ZERO");
    double wd = count(a[1]);
    if (wd <= 0) return Value::text("");
    if (!fits(rt, wd)) return overflow(rt, a, "ZERO");
    auto w = static_cast<std::size_t>(wd);
    std::string s = formatNumber(a[0], static_cast<int>(w), 0);
    std::size_t i = s.find_first_not_of(' ');
    std::string t = std::string(w, '0') + (i == std::string::npos ? std::string() : s.substr(i));
    return Value::text(t.substr(t.size() - w));
}

}  // namespace

void registerCalculationFunctions(FunctionRegistry& r) {
    r.add("XROUND", XROUND);
    r.add("ZERO", ZERO);
}

}  // namespace xbase::fn
