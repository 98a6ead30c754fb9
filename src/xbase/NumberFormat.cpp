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

void appendU64(std::string& out, std::uint64_t v) {
    char buf[24];
    int n = 0;
    while (v > 0) {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    while (n > 0) out += buf[--n];
}

// Decimal digits of an unsigned 128-bit value (no leading zeros; "" for 0).
void appendU128(std::string& out, u128 v) {
    if (v <= static_cast<u128>(~std::uint64_t(0))) {
        appendU64(out, static_cast<std::uint64_t>(v));
        return;
    }
    constexpr std::uint64_t kChunk = 10000000000000000000ULL;  // 10^19
    std::uint64_t low = static_cast<std::uint64_t>(v % kChunk);
    appendU128(out, v / kChunk);
    char buf[19];
    for (int k = 18; k >= 0; --k) {
        buf[k] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    out.append(buf, 19);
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
        // q < 10^frac: its digits, zero-filled on the left to `frac`.
        char buf[48];
        int n = 0;
        while (q > 0 && n < frac) {
            auto low = static_cast<std::uint64_t>(q % 10000000000000000000ULL);
            q /= 10000000000000000000ULL;
            for (int k = 0; k < 19 && n < frac; ++k) {
                buf[n++] = static_cast<char>('0' + low % 10);
                low /= 10;
            }
        }
        fracPart.assign(static_cast<std::size_t>(frac - n), '0');
        while (n > 0) fracPart += buf[--n];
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

// Two digits at a time: "00" to "99".
constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of u ending just before `end`; returns where they begin.
inline char* putDigits(char* end, std::uint64_t u) {
    while (u >= 100) {
        const char* pair = kDigitPairs + 2 * (u % 100);
        u /= 100;
        *--end = pair[1];
        *--end = pair[0];
    }
    if (u >= 10) {
        const char* pair = kDigitPairs + 2 * u;
        *--end = pair[1];
        *--end = pair[0];
    } else {
        *--end = static_cast<char>('0' + u);
    }
    return end;
}

void appendInteger(std::string& out, std::int64_t n, int width, int dec) {
    int intCols = dec > 0 ? width - dec - 1 : width;
    bool neg = n < 0;
    std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = putDigits(end, u);
    if (neg) *--first = '-';
    int len = static_cast<int>(end - first);
    if (len > intCols) {
        // A zero integer part may be left out when there is no room for it.
        if (!(n == 0 && intCols == 0 && dec > 0)) {
            appendStars(out, width);
            return;
        }
        len = 0;
    }
    if (width <= 40) {
        // The usual widths: the whole text made here and appended at once.
        char buf[48];
        std::memset(buf, ' ', sizeof buf);
        std::memcpy(buf + (intCols - len), end - len, static_cast<std::size_t>(len));
        if (dec > 0) {
            buf[intCols] = '.';
            std::memset(buf + intCols + 1, '0', static_cast<std::size_t>(dec));
        }
        out.append(buf, static_cast<std::size_t>(width));
        return;
    }
    out.append(static_cast<std::size_t>(intCols - len), ' ');
    out.append(end - len, static_cast<std::size_t>(len));
    if (dec > 0) {
        out += '.';
        out.append(static_cast<std::size_t>(dec), '0');
    }
}

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

// x / 10^k, each k a division by a constant (which compiles to a multiplication).
inline std::uint64_t divPow10(std::uint64_t x, int k) {
    switch (k) {
        case 0: return x;
        case 1: return x / 10ULL;
        case 2: return x / 100ULL;
        case 3: return x / 1000ULL;
        case 4: return x / 10000ULL;
        case 5: return x / 100000ULL;
        case 6: return x / 1000000ULL;
        case 7: return x / 10000000ULL;
        case 8: return x / 100000000ULL;
        default: return x / kPow10[k];
    }
}

int digitCount(std::uint64_t v) {
    int n = 1;
    while (n < 20 && v >= kPow10[n]) ++n;
    return n;
}

// The common case of appendDouble in integer arithmetic: a value below 2^53 with a
// fraction, at most 16 digits shown, a width up to 40. Gives the same text as the
// general path; returns false when the value is not of this kind.
bool appendDoubleFast(std::string& out, double x, int width, int dec) {
    if (dec > 15) return false;
    double ax = std::fabs(x);
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    int bexp = static_cast<int>((bits >> 52) & 0x7FF);
    if (bexp == 0 || bexp == 0x7FF) return false;  // zero, subnormal, infinite, NaN
    std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    int sh = 1075 - bexp;  // ax == m / 2^sh
    if (sh <= 0 || sh >= 64) return false;
    std::uint64_t ip = m >> sh;
    std::uint64_t fm = m & ((std::uint64_t(1) << sh) - 1);
    if (ip >= kPow10[16 - dec]) return false;  // more than 16 digits shown
    // The shown fraction digits and the next one.
    auto q1 = static_cast<std::uint64_t>((static_cast<u128>(fm) * kPow10[dec + 1]) >> sh);
    std::uint64_t shownFrac = q1 / 10;
    int next = static_cast<int>(q1 % 10);
    std::uint64_t combined = ip * kPow10[dec] + shownFrac;
    if (next == 4 && combined > 0) {
        // 4 followed by nines up to the 16th significant digit (anything from 2 up at the
        // 17th) counts as 5.
        int k = 16 - digitCount(combined);
        if (k > 0) {
            if (dec + 1 + k > 19) return false;
            auto qk = static_cast<std::uint64_t>((static_cast<u128>(fm) * kPow10[dec + 1 + k]) >> sh);
            if (qk % kPow10[k] >= kPow10[k] - 8) next = 5;
        }
    }
    if (next >= 5) ++combined;
    bool minus = std::signbit(x) && combined > 0;
    std::uint64_t intPart = divPow10(combined, dec);
    std::uint64_t fracPart = combined - intPart * kPow10[dec];
    int intCols = dec > 0 ? width - dec - 1 : width;
    // The text is made right to left in a buffer of blanks, with room before it for
    // digits that will turn out not to fit.
    char buf[64];
    std::memset(buf, ' ', sizeof buf);
    char* start = buf + 20;
    char* p = start + width;
    if (dec > 0) {
        for (int i = 0; i < dec; ++i) {
            *--p = static_cast<char>('0' + fracPart % 10);
            fracPart /= 10;
        }
        *--p = '.';
    }
    // p is at the end of the integer columns; a zero integer part is left out when there
    // is no room for it.
    bool dropZero = intPart == 0 && intCols == 0 && dec > 0 && !minus;
    char* first = dropZero ? p : putDigits(p, intPart);
    if ((p - first) + (minus ? 1 : 0) > intCols) {
        appendStars(out, width);
        return true;
    }
    if (minus) *--first = '-';
    out.append(start, static_cast<std::size_t>(width));
    return true;
}

void appendDoubleSlow(std::string& out, double x, int width, int dec);

void appendDouble(std::string& out, double x, int width, int dec) {
    if (width <= 40 && appendDoubleFast(out, x, width, dec)) return;
    appendDoubleSlow(out, x, width, dec);
}

void appendDoubleSlow(std::string& out, double x, int width, int dec) {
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
        if (frac < 17) frac = 17;
    } else if (ax > 0.0) {
        int lead = static_cast<int>(std::floor(-std::log10(ax)));  // zeros after the point
        if (lead < dec && 17 + lead > frac) frac = 17 + lead + 1;
    }

    // The exact digits: D[1 .. 1+intLen) the integer part, then `frac` fraction digits;
    // D[0] is room for a carry. Ordinary values stay in a buffer on the stack.
    char stackBuf[96];
    std::string spill;
    char* D = stackBuf;
    int intLen = 0;
    // ax == m * 2^e, read from the bits of the double.
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    int bexp = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    int e;
    if (bexp == 0) {
        e = -1074;  // subnormal
    } else {
        m |= std::uint64_t(1) << 52;
        e = bexp - 1075;
    }
    if (ax != 0.0 && e < 0 && e > -64 && frac <= 19) {
        int sh = -e;
        std::uint64_t ip = m >> sh;
        std::uint64_t fm = m & ((std::uint64_t(1) << sh) - 1);
        char tmp[24];
        int k = 0;
        for (std::uint64_t v = ip; v > 0; v /= 10) tmp[k++] = static_cast<char>('0' + v % 10);
        intLen = k;
        for (int i = 0; i < k; ++i) D[1 + i] = tmp[k - 1 - i];
        std::uint64_t q = static_cast<std::uint64_t>((static_cast<u128>(fm) * pow10u(frac)) >> sh);
        for (int i = frac - 1; i >= 0; --i) {
            D[1 + intLen + i] = static_cast<char>('0' + q % 10);
            q /= 10;
        }
    } else {
        std::string ip, fp;
        exactDigits(ax, frac, ip, fp);
        spill.reserve(1 + ip.size() + fp.size());
        spill += '0';
        spill += ip;
        spill += fp;
        D = spill.data();
        intLen = static_cast<int>(ip.size());
    }
    char* digits = D + 1;  // shown digits: intLen + dec of them
    const int n = intLen + dec;
    int next = digits[n] - '0';
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0') {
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
        up = digits[n - zer] >= '5';
        for (int i = n - zer; i < n; ++i) digits[i] = '0';
        last = n - zer - 1;
    } else {
        if (next == 4 && first >= 0 && sig < 16) {
            // 4 followed by nines up to the 16th significant digit and anything from 2 up
            // at the 17th: a value like 8.995 stored as 8.99499999999999922.. rounds up.
            int k = 16 - sig;
            bool nines = true;
            for (int j = 1; j <= k && nines; ++j) {
                int at = dec + j;
                int dig = at < frac ? digits[intLen + at] - '0' : 0;
                nines = dig == 9 || (j == k && dig >= 2);
            }
            if (nines) next = 5;
        }
        up = next >= 5;
    }
    int lead = 0;  // index of the first shown digit in `digits` (-1 after a carry)
    if (up) {
        int i = last;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            D[0] = '1';
            lead = -1;
        }
    }
    const char* shown = digits + lead;
    int shownLen = n - lead;
    int intShown = shownLen - dec;
    int z = 0;
    while (z < intShown && shown[z] == '0') ++z;
    bool nonzero = false;
    for (int i = 0; i < shownLen; ++i)
        if (shown[i] != '0') {
            nonzero = true;
            break;
        }
    bool minus = neg && nonzero;  // a value that rounds to zero shows no sign
    int intChars = intShown - z;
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
        out.append(shown + z, static_cast<std::size_t>(intShown - z));
    if (dec > 0) {
        out += '.';
        out.append(shown + intShown, static_cast<std::size_t>(dec));
    }
}

}  // namespace

void appendDoubleGeneral(std::string& out, double d, int width, int dec) {
    if (width < 1) width = 1;
    if (dec < 0) dec = 0;
    if (dec > 0 && width - dec - 1 < 0) dec = 0;
    appendDoubleSlow(out, d, width, dec);
}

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
