// Text functions: trimming, cutting, padding, searching, case and character codes.
#include <cstring>

#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

// Implements the text built-ins. Each function checks its argument types first: most raise a
// substitutable argument error through argError, while RIGHT, RAT, STUFF, the PAD functions,
// HARDCR, MEMOTRAN, SOUNDEX and the ISxxx tests quietly return "", 0 or false. Numeric arguments
// pass through count(), which truncates and clamps them. Results that can grow are checked with
// fits against rt.maxStringLength before they are built, and raise a string overflow otherwise.
// registerStringFunctions binds each function to its name.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view leftTrimmed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isWhite(s[i])) ++i;
    return s.substr(i);
}

// Only blanks are trimmed here, while leftTrimmed also skips tabs, CR and LF, so ALLTRIM on a text
// of tab, blank, "x", tab gives "x" followed by the tab.
std::string_view rightTrimmed(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

Value ALLTRIM(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 2022, "ALLTRIM");
    return Value::text(rightTrimmed(leftTrimmed(a[0].str())));
}

Value LTRIM(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1101, "LTRIM");
    return Value::text(leftTrimmed(a[0].str()));
}

// RTRIM and TRIM: trailing blanks only; the error names the function as called.
Value trimRight(Runtime& rt, Args& a, const char* name) {
    if (!a[0].isText()) return argError(rt, a, 1100, name);
    // Takes the first argument out of Args and shortens that value's own text to the trimmed
    // length, so a[0] must not be read after this.
    Value v = std::move(a.take(0));
    v.str().resize(rightTrimmed(v.str()).size());
    return v;
}

Value RTRIM(Runtime& rt, Args& a) { return trimRight(rt, a, "RTRIM"); }
Value TRIM(Runtime& rt, Args& a) { return trimRight(rt, a, "TRIM"); }

Value SUBSTR(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isNumber() || (a.count() >= 3 && !a[2].isNumber()))
        return argError(rt, a, 1110, "SUBSTR");
    const std::string& s = a[0].str();
    auto len = static_cast<double>(s.size());
    double start = count(a[1]);
    // A negative start counts from the end: for "hello" (len 5), start -2 becomes 5 - 2 + 1 = 4,
    // giving "lo". A start of 0, or one further back than the text is long, clamps to 1.
    if (start < 0) start = len + start + 1;
    if (start < 1) start = 1;
    if (start > len) return Value::text("");
    double n = a.count() >= 3 ? count(a[2]) : len;
    if (n <= 0) return Value::text("");
    // The length is cut to what remains after start: start 4 and n 10 in "hello" give 5 - 4 + 1 =
    // 2 characters.
    if (n > len - start + 1) n = len - start + 1;
    return Value::text(s.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

Value LEFT(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isNumber()) return argError(rt, a, 1124, "LEFT");
    double n = count(a[1]);
    if (n <= 0) return Value::text("");
    const std::string& s = a[0].str();
    return Value::text(s.substr(0, n < static_cast<double>(s.size()) ? static_cast<std::size_t>(n) : s.size()));
}

Value RIGHT(Runtime&, Args& a) {
    // Unlike LEFT, wrong argument types give "" and raise no error.
    if (!a[0].isText() || !a[1].isNumber()) return Value::text("");
    double n = count(a[1]);
    if (n <= 0) return Value::text("");
    const std::string& s = a[0].str();
    // When n covers the whole text, the argument itself is returned.
    if (n >= static_cast<double>(s.size())) return a[0];
    return Value::text(s.substr(s.size() - static_cast<std::size_t>(n)));
}

Value UPPER(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1102, "UPPER");
    Value v = std::move(a.take(0));
    for (char& c : v.str()) c = upperAscii(c);
    return v;
}

Value LOWER(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1103, "LOWER");
    Value v = std::move(a.take(0));
    for (char& c : v.str()) c = lowerAscii(c);
    return v;
}

// STR and STRZERO share the checks: a number, then an optional width and decimals that
// must be numbers when written (NIL included).
bool strArgs(Args& a, int& width, int& dec) {
    if (!a[0].isNumber()) return false;
    const Value& n = a[0];
    // The default width is the number's own width, plus its decimals and one for the point when it
    // has decimals: width 5 with 2 decimals gives 8.
    width = n.width() + (n.decimals() > 0 ? n.decimals() + 1 : 0);
    dec = n.decimals();
    if (a.count() >= 2) {
        if (!a[1].isNumber()) return false;
        double w = count(a[1]);
        // A width outside 1..1000 falls back to 10. Giving a width resets decimals to 0 unless a
        // third argument sets them.
        width = w < 1 || w > 1000 ? 10 : static_cast<int>(w);
        dec = 0;
        if (a.count() >= 3) {
            if (!a[2].isNumber()) return false;
            double d = count(a[2]);
            dec = d < 0 ? 0 : d > 99 ? 99 : static_cast<int>(d);
            // A width of 1 leaves no room for a point, so decimals are dropped.
            if (width <= 1) dec = 0;
        }
    }
    return true;
}

Value STR(Runtime& rt, Args& a) {
    int width = 0, dec = 0;
    if (!strArgs(a, width, dec)) return argError(rt, a, 1099, "STR");
    std::string s;
    s.reserve(static_cast<std::size_t>(width));
    appendNumber(s, a[0], width, dec);
    return Value::text(std::move(s));
}

Value STRZERO(Runtime& rt, Args& a) {
    int width = 0, dec = 0;
    if (!strArgs(a, width, dec)) return argError(rt, a, 6003, "STRZERO");
    std::string s = formatNumber(a[0], width, dec);
    // The minus is blanked first so the leading blanks before it can turn into zeros, and it is
    // then put back in the first column. If the formatted text is "   -42", the steps give "
    // 42", then "000042", then "-00042".
    std::size_t minus = s.find('-');
    if (minus != std::string::npos) s[minus] = ' ';
    for (char& c : s) {
        if (c != ' ') break;
        c = '0';
    }
    if (minus != std::string::npos) s[0] = '-';
    return Value::text(std::move(s));
}

Value VAL(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1098, "VAL");
    return valOfText(a[0].str());
}

Value LEN(Runtime& rt, Args& a) {
    if (a[0].isArray()) return Value::integer(static_cast<std::int64_t>(a[0].length()));
    if (!a[0].isText()) return argError(rt, a, 1111, "LEN");
    return Value::integer(static_cast<std::int64_t>(a[0].str().size()));
}

Value SPACE(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1105, "SPACE");
    double n = count(a[0]);
    if (n <= 0) return Value::text("");
    // The size is checked before the text is allocated, so a huge count raises an overflow instead
    // of building the text.
    if (!fits(rt, n)) return overflow(rt, a, "SPACE");
    return Value::text(std::string(static_cast<std::size_t>(n), ' '));
}

Value REPLICATE(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isNumber()) return argError(rt, a, 1106, "REPLICATE");
    double n = count(a[1]);
    const std::string& s = a[0].str();
    if (n <= 0 || s.empty()) return Value::text("");
    // The product is taken in double before the size_t multiply below, so a large count times the
    // text length raises an overflow rather than wrapping.
    if (!fits(rt, n * static_cast<double>(s.size()))) return overflow(rt, a, "REPLICATE");
    std::string r;
    r.reserve(static_cast<std::size_t>(n) * s.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) r += s;
    return Value::text(std::move(r));
}

// The text PAD*() pads: texts as they are, numbers as shown without leading blanks, dates
// by the date format; anything else (logicals, NIL) gives nothing to pad.
bool padText(Runtime& rt, const Value& v, std::string& out) {
    switch (v.type()) {
        case Type::Char: out = v.str(); return true;
        case Type::Number: {
            // With the fixed setting on, numbers are shown with the runtime's decimals instead of
            // their own.
            std::string s = rt.settings.fixed ? formatNumberFixed(v, rt.settings.decimals) : formatNumberDefault(v);
            std::size_t i = s.find_first_not_of(' ');
            out = i == std::string::npos ? std::string() : s.substr(i);
            return true;
        }
        case Type::Date: out = dtoc(v.jdn(), rt.settings.dateFormat()); return true;
        case Type::Logical:
        case Type::Array:
        case Type::Nil: break;
    }
    return false;
}

enum class Side { Left, Right, Center };

Value pad(Runtime& rt, Args& a, Side side, const char* name) {
    std::string s;
    // A value that cannot be padded, or a width that is not a number, gives "" without an error;
    // only an oversized width raises.
    if (!padText(rt, a[0], s) || !a[1].isNumber()) return Value::text("");
    double n = count(a[1]);
    if (n <= 0) return Value::text("");
    if (!fits(rt, n)) return overflow(rt, a, name);
    auto width = static_cast<std::size_t>(n);
    // A text at least as long as the width is cut at the right, whatever the side, so
    // PADL("abcdef", 3) gives "abc".
    if (s.size() >= width) {
        s.resize(width);
        return Value::text(std::move(s));
    }
    char fill = ' ';
    // Only the first character of a text fill is used. An empty fill text pads with Chr(0), and a
    // fill that is not text keeps the blank.
    if (a[2].isText()) fill = a[2].str().empty() ? '\0' : a[2].str()[0];
    std::size_t extra = width - s.size();
    // For centering, an odd surplus puts the larger half on the right: "ab" padded to 5 has extra
    // 3, so 1 fill goes left and 2 go right.
    std::size_t left = side == Side::Left ? extra : side == Side::Center ? extra / 2 : 0;
    std::string r;
    r.reserve(width);
    r.append(left, fill);
    r += s;
    r.append(extra - left, fill);
    return Value::text(std::move(r));
}

Value PADL(Runtime& rt, Args& a) { return pad(rt, a, Side::Left, "PADL"); }
Value PADR(Runtime& rt, Args& a) { return pad(rt, a, Side::Right, "PADR"); }
Value PADC(Runtime& rt, Args& a) { return pad(rt, a, Side::Center, "PADC"); }

Value AT(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isText()) return argError(rt, a, 1108, "AT");
    const std::string &sub = a[0].str(), &s = a[1].str();
    // An empty search text gives 0. Otherwise the result is the 1-based position of the first
    // match, and 0 when there is none.
    if (sub.empty()) return Value::integer(0);
    std::size_t p = s.find(sub);
    return Value::integer(p == std::string::npos ? 0 : static_cast<std::int64_t>(p) + 1);
}

Value RAT(Runtime&, Args& a) {
    // Wrong types or an empty search text give 0 without an error. The result is the 1-based start
    // of the last match.
    if (!a[0].isText() || !a[1].isText() || a[0].str().empty()) return Value::integer(0);
    std::size_t p = a[1].str().rfind(a[0].str());
    return Value::integer(p == std::string::npos ? 0 : static_cast<std::int64_t>(p) + 1);
}

// STRTRAN(text, find[, replace[, first occurrence to replace[, how many]]]): a first
// occurrence or a count of 0 replaces nothing; a negative count replaces all.
Value STRTRAN(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isText()) return argError(rt, a, 1126, "STRTRAN");
    const std::string &s = a[0].str(), &find = a[1].str();
    std::string repl = a[2].isText() ? a[2].str() : std::string();
    if (find.empty()) return a[0];
    // The first occurrence to replace defaults to 1, and the count defaults to -1, which replaces
    // all.
    double first = a[3].isNumber() ? count(a[3]) : 1;
    double many = a[4].isNumber() ? count(a[4]) : -1;
    if (first == 0 || many == 0) return a[0];
    std::string r;
    std::size_t pos = 0, found = 0, done = 0;
    for (;;) {
        std::size_t p = s.find(find, pos);
        if (p == std::string::npos) break;
        ++found;
        r.append(s, pos, p - pos);
        // Occurrences before `first`, and those after the count is used up, are copied back
        // unchanged but still counted. STRTRAN("a.b.c.d", ".", "-", 2, 1) keeps the first dot,
        // replaces the second and keeps the third, giving "a.b-c.d".
        if (static_cast<double>(found) >= first && (many < 0 || static_cast<double>(done) < many)) {
            r += repl;
            ++done;
        } else {
            r += find;
        }
        // The search resumes after the whole match, so matches never overlap.
        pos = p + find.size();
        // The length is checked after each step, so a growing replacement stops as soon as it
        // passes the limit.
        if (r.size() > rt.maxStringLength) return overflow(rt, a, "STRTRAN");
    }
    r.append(s, pos, std::string::npos);
    return Value::text(std::move(r));
}

// STUFF(text, start, delete, insert): texts only; anything else gives "".
Value STUFF(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[3].isText()) return Value::text("");
    const std::string& s = a[0].str();
    auto len = static_cast<double>(s.size());
    double pos = count(a[1]);
    double del = count(a[2]);
    // Where the insertion goes, counted from 0: start 0 is the front like start 1, a
    // negative start or one past the end is the end.
    double at = pos == 0 ? 0 : (pos < 1 || pos > len) ? len : pos - 1;
    // A negative delete count, or one that runs past the end, deletes to the end. STUFF("abcdef",
    // 3, 2, "XY") has at 2 and del 2, and gives "ab" + "XY" + "ef".
    if (del < 0 || del > len - at) del = len - at;
    if (!fits(rt, len - del + static_cast<double>(a[3].str().size()))) return overflow(rt, a, "STUFF");
    auto p = static_cast<std::size_t>(at);
    std::string r = s.substr(0, p);
    r += a[3].str();
    r.append(s, p + static_cast<std::size_t>(del), std::string::npos);
    return Value::text(std::move(r));
}

Value CHR(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1104, "CHR");
    double d = a[0].num();
    // A NaN or a double outside about ±9e18 becomes 0. Only the low 8 bits are kept, so CHR(321)
    // gives byte 65, and CHR(-1) gives byte 255.
    std::int64_t n =
        a[0].isInteger() ? a[0].intValue() : (d == d && d > -9e18 && d < 9e18 ? static_cast<std::int64_t>(d) : 0);
    return Value::text(std::string(1, static_cast<char>(n & 0xFF)));
}

Value ASC(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1107, "ASC");
    const std::string& s = a[0].str();
    // The cast to unsigned char makes bytes above 127 give 128..255 instead of negative numbers.
    return Value::integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

template <bool (*Test)(char)>
Value firstCharIs(Runtime&, Args& a) {
    // Wrong types and empty texts give false; otherwise only the first character is tested.
    return Value::logical(a[0].isText() && !a[0].str().empty() && Test(a[0].str()[0]));
}
bool digitTest(char c) { return isDigit(c); }
bool alphaTest(char c) { return isAlpha(c); }
// These two tests are plain ASCII ranges.
bool upperTest(char c) { return c >= 'A' && c <= 'Z'; }
bool lowerTest(char c) { return c >= 'a' && c <= 'z'; }

// Soft carriage returns (141, 10) become hard ones (13, 10).
Value HARDCR(Runtime&, Args& a) {
    if (!a[0].isText()) return Value::text("");
    std::string s = a[0].str();
    // The loop stops one short of the end because each change needs a following LF. A 141 without
    // an LF after it is left alone.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 141 && s[i + 1] == '\n') s[i] = '\r';
    return Value::text(std::move(s));
}

// Hard line ends (13, 10) become the first character of the second argument (";"), soft
// ones (141, 10) the first of the third (a blank); an empty text stands for Chr(0).
Value MEMOTRAN(Runtime&, Args& a) {
    if (!a[0].isText()) return Value::text("");
    auto pick = [&](int i, char dflt) {
        if (!a[i].isText()) return dflt;
        return a[i].str().empty() ? '\0' : a[i].str()[0];
    };
    char hard = pick(1, ';'), soft = pick(2, ' ');
    const std::string& s = a[0].str();
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a CR or 141 directly followed by LF forms a line end; a lone CR or LF is copied as
        // it is.
        if (i + 1 < s.size() && s[i + 1] == '\n' && (s[i] == '\r' || static_cast<unsigned char>(s[i]) == 141)) {
            r += s[i] == '\r' ? hard : soft;
            // Skips the LF, so each two-byte line end becomes one character.
            ++i;
        } else {
            r += s[i];
        }
    }
    return Value::text(std::move(r));
}

Value SOUNDEX(Runtime&, Args& a) {
    std::string r;
    if (a[0].isText()) {
        static const char* codes = "01230120022455012623010202";  // A..Z
        char last = 0;
        for (char c : a[0].str()) {
            char u = upperAscii(c);
            // Characters that are not ASCII letters are skipped and neither add a code nor
            // separate codes.
            if (u < 'A' || u > 'Z') continue;
            char code = codes[u - 'A'];
            // The first letter is kept as the letter itself, and its code is remembered so that a
            // following letter with the same code adds nothing.
            if (r.empty()) {
                r += u;
                last = code;
                continue;
            }
            if (code == '0') {
                if (u != 'H' && u != 'W') last = 0;  // vowels separate equal codes
                continue;
            }
            // Letters in a row with the same code give one digit. Once the result reaches four
            // characters, the rest of the text is ignored.
            if (code != last) r += code;
            last = code;
            if (r.size() == 4) break;
        }
    }
    if (r.empty()) return Value::text("0000");
    // A shorter result is padded with '0' to four characters. An input without letters gives
    // "0000".
    r.resize(4, '0');
    return Value::text(std::move(r));
}

}  // namespace

void registerStringFunctions(FunctionRegistry& r) {
    r.add("ALLTRIM", ALLTRIM);
    r.add("LTRIM", LTRIM);
    r.add("RTRIM", RTRIM);
    r.add("TRIM", TRIM);
    r.add("SUBSTR", SUBSTR);
    r.add("LEFT", LEFT);
    r.add("RIGHT", RIGHT);
    r.add("UPPER", UPPER);
    r.add("LOWER", LOWER);
    r.add("STR", STR);
    r.add("STRZERO", STRZERO);
    r.add("VAL", VAL);
    r.add("LEN", LEN);
    r.add("SPACE", SPACE);
    r.add("REPLICATE", REPLICATE);
    r.add("PADL", PADL);
    r.add("PADR", PADR);
    // PAD is bound to the same function as PADR, so it pads on the right.
    r.add("PAD", PADR);
    r.add("PADC", PADC);
    r.add("AT", AT);
    r.add("RAT", RAT);
    r.add("STRTRAN", STRTRAN);
    r.add("STUFF", STUFF);
    r.add("CHR", CHR);
    r.add("ASC", ASC);
    r.add("ISDIGIT", firstCharIs<digitTest>);
    r.add("ISALPHA", firstCharIs<alphaTest>);
    r.add("ISUPPER", firstCharIs<upperTest>);
    r.add("ISLOWER", firstCharIs<lowerTest>);
    r.add("HARDCR", HARDCR);
    r.add("MEMOTRAN", MEMOTRAN);
    r.add("SOUNDEX", SOUNDEX);
}

}  // namespace xbase::fn
