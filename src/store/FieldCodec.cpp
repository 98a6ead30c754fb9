/*
 * Converts between a DBF record's field bytes and expression values. Numbers are formatted into
 * fixed-width, right-aligned text, rounded half away from zero, and read back leniently. Dates go
 * between eight YYYYMMDD digits and day numbers. decodeField and encodeField choose among these
 * helpers by the field's type. formatNumber and the narrow-field branch of formatInteger both lay
 * their text out through place(), which fills the field with stars when it does not fit. Date
 * parsing keeps a per-thread memory of the last eight bytes it read, and encodeField turns a type
 * or width mismatch into a table error that names the field.
 */
#include "store/FieldCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/DbfHeader.h"
#include "store/StoreError.h"
#include "xbase/Dates.h"

namespace store {

// Declared ahead because parseDtos, which caches around it, calls it before its definition below.
std::int32_t parseDtosUncached(const char* p);

namespace {

// Every power of ten up to 1e22 is exact in a double, so these lookups avoid std::pow's rounding
// in the range most fields use.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10(int n) {
    if (n >= 0 && n <= 22) return kPow10[n];
    return std::pow(10.0, n);
}

void fillStars(char* out, int width) { std::memset(out, '*', static_cast<size_t>(width)); }

// Places "[-]digits[.decimals]" right-aligned in width bytes. `digits` holds the
// unsigned scaled value's decimal text (at least dec+1 digits, zero-padded on the left).
bool place(bool negative, const char* digits, int ndigits, int width, int dec, char* out) {
    // Example: width 6, dec 2, digits "1234" (12.34 scaled). intDigits is 2 and need is 5, so "34"
    // lands at 4, '.' at 3 and "12" at 1, with one blank before it: " 12.34".
    int intDigits = ndigits - dec;
    int need = intDigits + (negative ? 1 : 0) + (dec > 0 ? dec + 1 : 0);
    int intRoom = dec > 0 ? width - dec - 1 : width;
    if (need > width) {
        // A zero integer part may drop its "0" when there is no room for it (N3.2 holding
        // 0.50 reads ".50").
        if (!(intDigits == 1 && digits[0] == '0' && !negative && intRoom == 0)) {
            fillStars(out, width);
            return false;
        }
        // Here width is dec+1, so '.' and the dec decimal digits fill the field exactly.
        out[0] = '.';
        std::memcpy(out + 1, digits + 1, static_cast<size_t>(dec));
        return true;
    }
    int pos = width;
    if (dec > 0) {
        pos -= dec;
        std::memcpy(out + pos, digits + intDigits, static_cast<size_t>(dec));
        out[--pos] = '.';
    }
    pos -= intDigits;
    std::memcpy(out + pos, digits, static_cast<size_t>(intDigits));
    if (negative) out[--pos] = '-';
    // The bytes left of the sign or first digit are blank padding; pos is 0 when the text fills
    // the field.
    std::memset(out, ' ', static_cast<size_t>(pos));
    return true;
}

// Unsigned decimal text of m, zero-padded on the left to at least minDigits.
int digitsOf(std::uint64_t m, int minDigits, char* buf) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (n < minDigits) tmp[n++] = '0';
    // Digits were produced least significant first and are reversed into buf; m 7 with minDigits 3
    // gives "007".
    for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace

double roundHalfAway(double v, int dec) {
    if (v == 0.0 || !std::isfinite(v)) return v;
    // Scale one place further, add half a unit there, and truncate with a tiny upward
    // factor: 2.675 (stored as 2.67499...) rounds to 2.68 as in the runtime.
    double scale = pow10(dec + 1);
    double t = v * scale;
    // Example: v 1.25, dec 1. Scale 100 gives 125, plus 5 is 130, divided by 10 is 13, and the
    // result is 1.3; -1.25 goes the same way to -1.3.
    t += v < 0 ? -5.0 : 5.0;
    t /= 10.0;
    t *= 1.0000000000000002;
    t = std::trunc(t);
    // A negative dec rounds to tens and beyond: v 15, dec -1 gives (15+5)/10 = 2, then 2*10 = 20.
    return dec >= 0 ? t / pow10(dec) : t * pow10(-dec);
}

bool formatInteger(std::int64_t v, int width, int dec, char* out) {
    if (width <= 0) return false;
    if (dec < 0) dec = 0;
    bool neg = v < 0;
    // Negating through the unsigned type keeps the magnitude of the most negative int64 without
    // signed overflow.
    std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int intRoom = dec > 0 ? width - dec - 1 : width;
    if (intRoom > 0) {
        // Whole numbers are most of what a record holds: their digits go straight into
        // the field from the right, zero decimals after them.
        char tmp[24];
        char* t = tmp + sizeof tmp;
        do {
            *--t = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m);
        int n = static_cast<int>(tmp + sizeof tmp - t);
        // Example: width 5, dec 2 leaves intRoom 2. The value 7 gives " 7.00"; -12 needs 3 bytes
        // and stars the field.
        if (n + (neg ? 1 : 0) > intRoom) {
            fillStars(out, width);
            return false;
        }
        if (dec > 0) {
            std::memset(out + intRoom + 1, '0', static_cast<size_t>(dec));
            out[intRoom] = '.';
        }
        int pos = intRoom - n;
        std::memcpy(out + pos, t, static_cast<size_t>(n));
        if (neg) out[--pos] = '-';
        std::memset(out, ' ', static_cast<size_t>(pos));
        return true;
    }
    // No room for an integer part: the general layout (a zero may still print as ".00").
    char digits[48];
    int n = digitsOf(m, 1, digits);
    for (int i = 0; i < dec && n < 46; ++i) digits[n++] = '0';
    return place(neg, digits, n, width, dec, out);
}

bool formatNumber(double v, int width, int dec, char* out) {
    if (width <= 0) return false;
    if (dec < 0) dec = 0;
    if (!std::isfinite(v)) {
        fillStars(out, width);
        return false;
    }
    // Below 9e15 (under 2^53) the scaled value plus 5 stays in the range where doubles hold
    // integers exactly, so the truncated result converts to uint64 without loss.
    double scaledLimit = std::fabs(v) * pow10(dec + 1);
    char digits[400];
    int n;
    bool neg;
    if (scaledLimit < 9.0e15) {
        // The usual case: the rounded scaled value is an exact integer.
        double scale = pow10(dec + 1);
        double t = std::fabs(v) * scale + 5.0;
        t = std::trunc(t / 10.0 * 1.0000000000000002);
        auto m = static_cast<std::uint64_t>(t);
        // Negative only when rounding leaves something nonzero, so -0.001 with dec 2 prints
        // "0.00", not "-0.00".
        neg = v < 0 && m != 0;
        // dec+1 digits at least, so a value below one still gets its "0" integer digit.
        n = digitsOf(m, dec + 1, digits);
    } else {
        // Very large magnitudes: at most 16 significant digits, the rest zero.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", dec, std::fabs(v));
        n = 0;
        int significant = 0;
        for (const char* p = buf; *p; ++p) {
            if (*p == '.') continue;
            char c = *p;
            if (significant > 0 || c != '0') ++significant;
            // Digits past the 16th significant one become '0': 12345678901234567890 with dec 0 is
            // written as 1234567890123456 followed by "0000".
            digits[n++] = significant > 16 ? '0' : c;
        }
        neg = v < 0;
    }
    return place(neg, digits, n, width, dec, out);
}

bool formatNumberValue(const xbase::Value& v, int width, int dec, char* out) {
    // Integers keep their exact digits here instead of passing through a double.
    if (v.isInteger()) return formatInteger(v.intValue(), width, dec, out);
    return formatNumber(v.num(), width, dec, out);
}

ParsedNumber parseNumber(const char* p, int len) {
    ParsedNumber r;
    int i = 0;
    while (i < len && p[i] == ' ') ++i;
    bool neg = false;
    if (i < len && (p[i] == '-' || p[i] == '+')) {
        neg = p[i] == '-';
        ++i;
    }
    while (i < len && p[i] == ' ') ++i;  // "-  5" as some writers leave it
    std::uint64_t mant = 0;
    int digits = 0, fracDigits = 0;
    bool point = false, overflow = false;
    int start = i;
    for (; i < len; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            // The mantissa is not used past 17 digits; the flag sends the text to strtod instead.
            if (mant > 99999999999999999ULL) overflow = true;
            mant = mant * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (point) ++fracDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // No digits at all (blanks, a lone sign or point) returns the default integer 0.
    if (digits == 0) return r;
    if (!point && !overflow) {
        r.i = neg ? -static_cast<std::int64_t>(mant) : static_cast<std::int64_t>(mant);
        return r;
    }
    r.isInt = false;
    // Below 2^53 the mantissa is exact, and one division by an exact power of ten is correctly
    // rounded: "12.50" gives 1250/100 = 12.5.
    if (!overflow && mant < (1ULL << 53) && fracDigits <= 22) {
        r.d = static_cast<double>(mant) / pow10(fracDigits);
    } else {
        // strtod reads from the first digit or point; the sign was consumed above and is applied
        // afterwards. Text longer than 290 bytes is cut.
        char buf[300];
        int n = i - start;
        if (n > 290) n = 290;
        std::memcpy(buf, p + start, static_cast<size_t>(n));
        buf[n] = 0;
        r.d = std::strtod(buf, nullptr);
    }
    if (neg) r.d = -r.d;
    return r;
}

// Years below 1 give 0 here; the rest of the checking is left to xbase::dateFromYmd.
std::int32_t jdnFromYmd(int y, int m, int d) { return y < 1 ? 0 : xbase::dateFromYmd(y, m, d); }

std::int32_t parseDtos(const char* p) {
    // Neighbouring records mostly carry the same date: remember the last one read.
    thread_local std::uint64_t lastBytes = 0;
    thread_local std::int32_t lastJdn = 0;
    std::uint64_t bytes;
    // The eight bytes are compared as one word. Being thread_local, the cache needs no lock.
    std::memcpy(&bytes, p, 8);
    if (bytes == lastBytes && lastBytes != 0) return lastJdn;
    std::int32_t jdn = parseDtosUncached(p);
    lastBytes = bytes;
    lastJdn = jdn;
    return jdn;
}

std::int32_t parseDtosUncached(const char* p) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        // Any byte that is not a digit, including the blanks of an empty date, gives 0.
        if (p[i] < '0' || p[i] > '9') return 0;
        v[i] = p[i] - '0';
    }
    int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    int m = v[4] * 10 + v[5];
    int d = v[6] * 10 + v[7];
    return jdnFromYmd(y, m, d);
}

void writeDtos(std::int32_t jdn, char* out) {
    if (xbase::ymdFromDate(jdn).year < 1) {
        std::memset(out, ' ', 8);
        return;
    }
    xbase::dtosDigits(jdn, out);
}

xbase::Value decodeField(const FieldDef& f, const char* p) {
    switch (f.type) {
        case 'N':
        case 'F': {
            ParsedNumber n = parseNumber(p, f.len);
            // With decimals, the width passed on is that of the integer part, len-dec-1.
            if (f.dec > 0) return xbase::Value::number(n.asDouble(), f.len - f.dec - 1, f.dec);
            if (n.isInt) return xbase::Value::integer(n.i, f.len);
            // No decimals, but text that had a point or overflowed: a number with 0 decimals.
            return xbase::Value::number(n.d, f.len, 0);
        }
        case 'D': return xbase::Value::date(parseDtos(p));
        case 'L': return xbase::Value::logical(logicalTrue(p[0]));
        // Any other type decodes as the field's raw bytes at full length, trailing blanks kept.
        default: return xbase::Value::text(std::string(p, f.len));
    }
}

void encodeField(const FieldDef& f, char* p, const xbase::Value& v, const std::string& filename) {
    auto typeError = [&] {
        auto e = tableError(xbase::EG_DATATYPE, EDBF_DATATYPE, "Data type error", filename);
        e.operation = f.name;
        return e;
    };
    switch (f.type) {
        case 'N':
        case 'F':
            if (!v.isNumber()) throw typeError();
            // On failure the field already holds stars when the error is thrown.
            if (!formatNumberValue(v, f.len, f.dec, p)) {
                auto e = tableError(xbase::EG_DATAWIDTH, EDBF_DATAWIDTH, "Data width error", filename);
                e.operation = f.name;
                throw e;
            }
            return;
        case 'D':
            if (!v.isDate()) throw typeError();
            writeDtos(v.jdn(), p);
            return;
        case 'L':
            if (!v.isLogical()) throw typeError();
            p[0] = v.logical() ? 'T' : 'F';
            return;
        default: {
            if (!v.isText()) throw typeError();
            const std::string& s = v.str();
            // Text longer than the field is cut at len; shorter text is padded with blanks.
            size_t n = s.size() < f.len ? s.size() : f.len;
            std::memcpy(p, s.data(), n);
            std::memset(p + n, ' ', f.len - n);
            return;
        }
    }
}

}  // namespace store
