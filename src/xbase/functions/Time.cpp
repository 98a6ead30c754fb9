// Time-of-day functions: TIME, SECONDS, and the "hh:mm:ss" helpers SECS, TSTRING,
// ELAPTIME, AMPM and DAYS.
#include <cmath>
#include <cstdio>

#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

// Reads "hh:mm:ss" by fixed positions 0, 3 and 6, two characters each; a part past the string's
// end counts as 0, so "08:15" gives 8*3600+15*60 = 29700.
long long secondsOf(const std::string& t) {
    auto part = [&](std::size_t at) {
        return at < t.size() ? static_cast<long long>(textToNumber(t.substr(at, 2))) : 0LL;
    };
    return part(0) * 3600 + part(3) * 60 + part(6);
}

Value TIME(Runtime& rt, Args&) { return Value::text(clockTime(rt.clock().now().secondsOfDay)); }

Value SECONDS(Runtime& rt, Args&) {
    // Rounds to hundredths before making the value: 3600.126 becomes floor(360012.6+0.5)/100 =
    // 3600.13.
    double s = std::floor(rt.clock().now().secondsOfDay * 100.0 + 0.5) / 100.0;
    return makeDouble(s, 2);
}

Value SECS(Runtime&, Args& a) { return Value::integer(a[0].isText() ? secondsOf(a[0].str()) : 0); }

Value TSTRING(Runtime&, Args& a) {
    // The count is cut to a whole number before formatting, so any fraction of a second is
    // dropped.
    return Value::text(clockTime(a[0].isNumber() ? static_cast<double>(static_cast<long long>(count(a[0]))) : 0));
}

Value ELAPTIME(Runtime&, Args& a) {
    long long from = a[0].isText() ? secondsOf(a[0].str()) : 0;
    long long to = a[1].isText() ? secondsOf(a[1].str()) : 0;
    long long d = to - from;
    // A negative difference means the span crosses midnight: "23:00:00" to "01:00:00" is -79200,
    // plus 86400 gives 7200.
    if (d < 0) d += 86400;
    return Value::text(clockTime(static_cast<double>(d)));
}

// "hh:mm:ss" in twelve-hour form: " 8:23:45 pm".
Value AMPM(Runtime&, Args& a) {
    std::string t = a[0].isText() ? a[0].str() : std::string();
    auto h = static_cast<long long>(textToNumber(t.substr(0, 2)));
    std::string rest = t.size() > 2 ? t.substr(2) : std::string();
    // Hour 0 or 24 becomes "12" followed by the rest, so "00:30:00" gives "12:30:00 am".
    if (h == 0 || h == 24) return Value::text("12" + rest + " am");
    if (h < 12) return Value::text(t + " am");
    if (h == 12) return Value::text(t + " pm");
    char b[24];
    // "%2lld" pads a one-digit hour with a space: hour 20 gives " 8".
    std::snprintf(b, sizeof b, "%2lld", h - 12);
    return Value::text(std::string(b) + rest + " pm");
}

Value DAYS(Runtime&, Args& a) {
    // The cast drops the quotient's fraction: 90000 seconds gives 1.
    return Value::integer(a[0].isNumber() ? static_cast<std::int64_t>(count(a[0]) / 86400) : 0);
}

}  // namespace

void registerTimeFunctions(FunctionRegistry& r) {
    r.add("TIME", TIME);
    r.add("SECONDS", SECONDS);
    r.add("SECS", SECS);
    r.add("TSTRING", TSTRING);
    r.add("ELAPTIME", ELAPTIME);
    r.add("AMPM", AMPM);
    r.add("DAYS", DAYS);
}

}  // namespace xbase::fn
