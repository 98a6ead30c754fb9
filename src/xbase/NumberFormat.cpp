#include "xbase/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace xbase {

int defaultIntWidth(std::int64_t n) { return (n > 9999999999LL || n < -999999999LL) ? 20 : 10; }

int defaultDoubleWidth(double d) {
    if (!std::isfinite(d)) return 20;
    return (d > 9999999999.0 || d < -999999999.0) ? 20 : 10;
}

Value makeDouble(double d, int decimals) { return Value::number(d, defaultDoubleWidth(d), decimals); }

Value makeWhole(double d, int width) {
    if (std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d))
        return Value::integer(static_cast<std::int64_t>(d), width);
    return Value::number(d, width, 0);
}

namespace {

using u128 = unsigned __int128;

// Decimal digits of an unsigned 128-bit value (no leading zeros; "" for 0).
void appendU128(std::string& out, u128 v) {
    char buf[48];
    int n = 0;
    constexpr std::uint64_t kChunk = 10000000000000000000ULL;  // 10^19
    while (v >= kChunk) {
        std::uint64_t low = static_cast<std::uint64_t>(v % kChunk);
        v /= kChunk;
        for (int k = 0; k < 19; ++k) {
            buf[n++] = static_cast<char>('0' + low % 10);
            low /= 10;
        }
    }
    std::uint64_t rest = static_cast<std::uint64_t>(v);
    while (rest > 0) {
        buf[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    while (n > 1 && buf[n - 1] == '0') --n;  // leading zeros of a chunked value
    if (n == 1 && buf[0] == '0') n = 0;
    for (int k = n - 1; k >= 0; --k) out += buf[k];
}

u128 pow10u(int n) {
    u128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// The exact decimal digits of ax >= 0 (finite): the integer part without leading zeros
// ("" for 0) and the first `frac` fraction digits, truncated.
void exactDigits(double ax, int frac, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    fracPart.clear();
    if (ax == 0.0) {
        fracPart.assign(frac, '0');
        return;
    }
    int e = 0;
    double mant = std::frexp(ax, &e);
    auto m = static_cast<std::uint64_t>(std::ldexp(mant, 53));
    e -= 53;  // ax == m * 2^e exactly
    if (e >= 0 && e <= 70) {
        appendU128(intPart, static_cast<u128>(m) << e);
        fracPart.assign(frac, '0');
        return;
    }
    if (e < 0 && frac <= 22) {
        int sh = -e;
        std::uint64_t ip = sh >= 64 ? 0 : (m >> sh);
        std::uint64_t fm = sh >= 64 ? m : (m & ((std::uint64_t(1) << sh) - 1));
        if (ip > 0) appendU128(intPart, ip);
        u128 q = 0;
        if (sh < 128 && fm != 0) q = (static_cast<u128>(fm) * pow10u(frac)) >> sh;
        std::string digits;
        appendU128(digits, q);
        if (static_cast<int>(digits.size()) < frac) fracPart.assign(frac - digits.size(), '0');
        fracPart += digits;
        return;
    }
    // Very large numbers or many fraction digits: let the C library print the exact
    // expansion with spare digits, then cut (not round) it.
    int prec = frac + 24;
    std::string buf(400 + static_cast<std::size_t>(prec), '\0');
    int need = std::snprintf(buf.data(), buf.size(), "%.*f", prec, ax);
    buf.resize(need > 0 && static_cast<std::size_t>(need) < buf.size() ? static_cast<std::size_t>(need) : 0);
    if (buf.empty()) buf = "0.";
    std::size_t dot = buf.find('.');
    std::string ip = buf.substr(0, dot);
    std::size_t z = 0;
    while (z < ip.size() && ip[z] == '0') ++z;
    intPart = ip.substr(z);
    fracPart = buf.substr(dot + 1, static_cast<std::size_t>(frac));
}

void appendStars(std::string& out, int width) { out.append(static_cast<std::size_t>(width), '*'); }

void appendInteger(std::string& out, std::int64_t n, int width, int dec) {
    int intCols = dec > 0 ? width - dec - 1 : width;
    char buf[24];
    int len = 0;
    bool neg = n < 0;
    std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    do {
        buf[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    if (neg) buf[len++] = '-';
    if (len > intCols) {
        // A zero integer part may be left out when there is no room for it.
        if (!(n == 0 && intCols == 0 && dec > 0)) {
            appendStars(out, width);
            return;
        }
        len = 0;
    }
    out.append(static_cast<std::size_t>(intCols - len), ' ');
    for (int k = len - 1; k >= 0; --k) out += buf[k];
    if (dec > 0) {
        out += '.';
        out.append(static_cast<std::size_t>(dec), '0');
    }
}

void appendDouble(std::string& out, double x, int width, int dec) {
    int intCols = dec > 0 ? width - dec - 1 : width;
    if (!std::isfinite(x)) {
        appendStars(out, width);
        return;
    }
    bool neg = std::signbit(x);
    double ax = std::fabs(x);

    // How many fraction digits the rounding below looks at: the shown ones, the next one,
    // and up to the 17th significant digit for the 4999.. rule.
    int frac = dec + 1;
    if (ax >= 1.0) {
        int intDigits = ax < 1e16 ? static_cast<int>(std::floor(std::log10(ax))) + 1 : 17;
        if (18 - intDigits > frac) frac = 18 - intDigits;
    } else if (ax > 0.0) {
        int lead = static_cast<int>(std::floor(-std::log10(ax)));  // zeros after the point
        if (lead < dec && 17 + lead > frac) frac = 17 + lead + 1;
    }
    std::string ip, fp;
    exactDigits(ax, frac, ip, fp);

    // The shown digits: integer part then `dec` fraction digits.
    std::string d = ip;
    d.append(fp, 0, static_cast<std::size_t>(dec));
    int next = fp[static_cast<std::size_t>(dec)] - '0';
    const int n = static_cast<int>(d.size());
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (d[i] != '0') {
            first = i;
            break;
        }
    bool up = false;
    int sig = first >= 0 ? n - first : 0;
    int last = n - 1;  // the digit a rounding up adds to
    if (sig > 16) {
        // Beyond 16 significant digits the runtime shows zeros, rounding on the first of
        // them.
        int zer = sig - 16;
        up = d[n - zer] >= '5';
        for (int i = n - zer; i < n; ++i) d[i] = '0';
        last = n - zer - 1;
    } else {
        if (next == 4 && first >= 0 && sig < 16) {
            // 4 followed by nines up to the 16th significant digit and anything from 2 up
            // at the 17th: a value like 8.995 stored as 8.99499999999999922.. rounds up.
            int k = 16 - sig;
            bool nines = true;
            for (int j = 1; j <= k && nines; ++j) {
                auto at = static_cast<std::size_t>(dec + j);
                int dig = at < fp.size() ? fp[at] - '0' : 0;
                nines = dig == 9 || (j == k && dig >= 2);
            }
            if (nines) next = 5;
        }
        up = next >= 5;
    }
    if (up) {
        int i = last;
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i >= 0)
            ++d[i];
        else
            d.insert(d.begin(), '1');
    }
    std::size_t intLen = d.size() - static_cast<std::size_t>(dec);
    std::size_t z = 0;
    while (z < intLen && d[z] == '0') ++z;
    bool nonzero = d.find_first_not_of('0') != std::string::npos;
    bool minus = neg && nonzero;  // a value that rounds to zero shows no sign
    int intChars = static_cast<int>(intLen - z);
    bool showZero = intChars == 0;
    if (showZero) intChars = 1;
    if (intChars + (minus ? 1 : 0) > intCols) {
        if (!(showZero && !minus && intCols == 0 && dec > 0)) {
            appendStars(out, width);
            return;
        }
        intChars = 0;
        showZero = false;
    }
    out.append(static_cast<std::size_t>(intCols - intChars - (minus ? 1 : 0)), ' ');
    if (minus) out += '-';
    if (showZero)
        out += '0';
    else
        out.append(d, z, intLen - z);
    if (dec > 0) {
        out += '.';
        out.append(d, intLen, static_cast<std::size_t>(dec));
    }
}

}  // namespace

void appendNumber(std::string& out, const Value& v, int width, int dec) {
    if (width < 1) width = 1;
    if (dec < 0) dec = 0;
    if (dec > 0 && width - dec - 1 < 0) dec = 0;
    if (v.isInteger())
        appendInteger(out, v.intValue(), width, dec);
    else
        appendDouble(out, v.num(), width, dec);
}

std::string formatNumber(const Value& v, int width, int dec) {
    std::string s;
    appendNumber(s, v, width, dec);
    return s;
}

void appendNumberDefault(std::string& out, const Value& v) {
    int dec = v.decimals();
    int width = v.width() + (dec > 0 ? dec + 1 : 0);
    appendNumber(out, v, width, dec);
}

std::string formatNumberDefault(const Value& v) {
    std::string s;
    appendNumberDefault(s, v);
    return s;
}

std::string formatNumberFixed(const Value& v, int decimals) {
    if (v.isInteger()) {
        int width = v.width() + 2 + 2 * decimals;
        return formatNumber(v, width, 0);
    }
    int width = v.width() + (decimals > 0 ? decimals + 1 : 0);
    return formatNumber(v, width, decimals);
}

}  // namespace xbase
