#include "xbase/Transform.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Operators.h"
#include "xbase/Settings.h"
#include "xbase/Text.h"

namespace xbase {

namespace {

enum : unsigned {
    kUpper = 1u << 0,      // !
    kInsert = 1u << 1,     // R
    kBlankZero = 1u << 2,  // Z
    kLeft = 1u << 3,       // B
    kCredit = 1u << 4,     // C
    kDebit = 1u << 5,      // X
    kParenCol = 1u << 6,   // (
    kParenHug = 1u << 7,   // )
    kEuro = 1u << 8,       // E
    kDate = 1u << 9,       // D
    kZeroPad = 1u << 10,   // L 0
};

struct Picture {
    unsigned flags = 0;
    std::size_t cut = 0;  // @S: 0 none
    std::string templ;
    // The template read as a number template.
    int places = 0;             // digit places (9 # $ *)
    int decimals = 0;           // digit places after the first point
    int lastPlace = -1;         // index of the last digit place
    bool leadingPoint = false;  // the point comes before every digit place
};

void measureNumberTemplate(const std::string& t, Picture& p) {
    bool point = false;
    p.places = p.decimals = 0;
    p.lastPlace = -1;
    p.leadingPoint = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '9' || c == '#' || c == '$' || c == '*') {
            ++p.places;
            if (point) ++p.decimals;
            p.lastPlace = static_cast<int>(i);
        } else if (c == '.' && !point) {
            point = true;
            p.leadingPoint = p.places == 0;
        }
    }
}

Picture parsePicture(std::string_view pic) {
    Picture p;
    if (pic.empty() || pic[0] != '@') {
        p.templ = std::string(pic);
        measureNumberTemplate(p.templ, p);
        return p;
    }
    std::size_t i = 1;
    while (i < pic.size() && pic[i] != ' ' && pic[i] != '\t') {
        char c = upperAscii(pic[i]);
        ++i;
        switch (c) {
            case '!': p.flags |= kUpper; break;
            case 'R': p.flags |= kInsert; break;
            case 'Z': p.flags |= kBlankZero; break;
            case 'B': p.flags |= kLeft; break;
            case 'C': p.flags |= kCredit; break;
            case 'X': p.flags |= kDebit; break;
            case '(': p.flags |= kParenCol; break;
            case ')': p.flags |= kParenHug; break;
            case 'E': p.flags |= kEuro; break;
            case 'D': p.flags |= kDate; break;
            case 'L':
            case '0': p.flags |= kZeroPad; break;
            case 'S': {
                std::size_t n = 0;
                while (i < pic.size() && isDigit(pic[i])) {
                    if (n < 100000000) n = n * 10 + static_cast<std::size_t>(pic[i] - '0');
                    ++i;
                }
                p.cut = n;
                break;
            }
            default: break;  // unknown letters are ignored
        }
    }
    if (i < pic.size()) ++i;  // the blank or TAB that ends the functions
    p.templ = std::string(pic.substr(i));
    measureNumberTemplate(p.templ, p);
    return p;
}

// The date format as a template: its D, M and Y letters become digit places.
std::string datePicture(const Settings& s) {
    std::string t = s.dateFormat();
    for (char& c : t) {
        char u = upperAscii(c);
        if (u == 'D' || u == 'M' || u == 'Y') c = '9';
    }
    return t;
}

// Day-month-year with the date format's separators and the century setting.
std::string britishPicture(const Settings& s) {
    char sep[2] = {'/', '/'};
    int found = 0;
    const std::string& f = s.dateFormat();
    for (std::size_t i = 0; i < f.size() && found < 2; ++i) {
        char u = upperAscii(f[i]);
        if (u != 'D' && u != 'M' && u != 'Y') {
            sep[found++] = f[i];
            while (i + 1 < f.size() && upperAscii(f[i + 1]) != 'D' && upperAscii(f[i + 1]) != 'M' &&
                   upperAscii(f[i + 1]) != 'Y')
                ++i;
        }
    }
    if (found == 1) sep[1] = sep[0];
    std::string t = "99";
    t += sep[0];
    t += "99";
    t += sep[1];
    t += s.century() ? "9999" : "99";
    return t;
}

void leftJustify(std::string& r, bool afterParen = false) {
    // In a number in parentheses the blanks after "(" move: "(   10)" becomes "(10)   ".
    std::size_t start = (afterParen && !r.empty() && r[0] == '(') ? 1 : 0;
    std::size_t n = 0;
    while (start + n < r.size() && r[start + n] == ' ') ++n;
    if (n == 0) return;
    r.erase(start, n);
    r.append(n, ' ');
}

void finish(std::string& r, const Picture& p, bool blank) {
    if (blank) r.assign(r.size(), ' ');
    if (p.cut > 0 && r.size() > p.cut) r.resize(p.cut);
}

bool textPlace(char c) {
    switch (upperAscii(c)) {
        case '!':
        case '9':
        case '#':
        case 'A':
        case 'N':
        case 'X':
        case 'L':
        case 'Y': return true;
        default: return false;
    }
}

std::string transformText(const std::string& in, const Picture& p, const Settings& s) {
    std::string t = p.templ;
    if (p.flags & kDate)
        t = datePicture(s);
    else if (p.flags & kEuro)
        t = britishPicture(s);
    const bool upper = p.flags & kUpper;
    const bool insert = p.flags & kInsert;
    std::string r;
    if (t.empty()) {
        r = in;
        if (upper)
            for (char& c : r) c = upperAscii(c);
    } else {
        r.reserve(t.size());
        bool anyPlace = false;
        std::size_t i = 0;
        for (char tc : t) {
            if (!insert && i >= in.size()) break;  // the output ends with the input
            if (textPlace(tc)) {
                anyPlace = true;
                char c = i < in.size() ? in[i++] : ' ';
                char u = upperAscii(tc);
                if (u == '!' || upper) c = upperAscii(c);
                if (u == 'Y') c = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'Y' : 'N';
                r += c;
            } else {
                r += tc;
                if (!insert && i < in.size()) ++i;  // a literal takes the place of a character
            }
        }
        if (insert && !anyPlace) {
            // A template of literals only: the whole text follows them.
            for (char c : in) r += upper ? upperAscii(c) : c;
        }
    }
    if ((p.flags & kEuro) && r.size() >= 5) {
        // Day first: the first two characters change places with the fourth and fifth.
        std::swap(r[0], r[3]);
        std::swap(r[1], r[4]);
    }
    if (p.flags & kLeft) leftJustify(r);
    finish(r, p, p.flags & kBlankZero);
    return r;
}

std::string transformLogical(bool v, const Picture& p, const Settings& s) {
    std::string t = (p.flags & kEuro) ? britishPicture(s) : p.templ;
    std::string r;
    char tf = v ? 'T' : 'F';
    if (t.empty()) {
        r = tf;
    } else if (!(p.flags & kInsert)) {
        // Only the first template character counts.
        char u = upperAscii(t[0]);
        r = (u == 'L' || u == '#') ? tf : u == 'Y' ? (v ? 'Y' : 'N') : t[0];
    } else {
        bool found = false;
        for (char tc : t) {
            char u = upperAscii(tc);
            if (u == 'L' || u == '#' || u == 'Y') {
                r += found ? ' ' : (u == 'Y' ? (v ? 'Y' : 'N') : tf);
                found = true;
            } else {
                r += tc;
            }
        }
        if (!found) r += tf;
    }
    if (p.flags & kLeft) leftJustify(r);
    finish(r, p, p.flags & kBlankZero);
    return r;
}

std::string transformDate(std::int32_t jdn, const Picture& p, const Settings& s) {
    std::string r;
    if (p.flags & kEuro) {
        Ymd d = ymdFromDate(jdn);
        std::string t = britishPicture(s);
        // Fill the day-month-year template from the date's digits.
        std::string digits;
        if (jdn > 0) {
            char b[9];
            std::snprintf(b, sizeof b, "%02d%02d%04d", d.day, d.month, d.year);
            digits = b;
            if (!s.century()) digits.erase(4, 2);
        } else {
            digits.assign(s.century() ? 8 : 6, ' ');
        }
        std::size_t k = 0;
        for (char tc : t) r += tc == '9' ? (k < digits.size() ? digits[k++] : ' ') : tc;
    } else {
        r = dtoc(jdn, s.dateFormat());
    }
    if (p.flags & kLeft) leftJustify(r);
    finish(r, p, p.flags & kBlankZero);
    return r;
}

bool numPlace(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }

void zeroPad(std::string& r, const std::string& place, bool movesMinus) {
    if (movesMinus) {
        std::size_t m = r.find('-');
        if (m != std::string::npos) {
            r[m] = ' ';
            std::size_t first = 0;
            while (first < r.size() && !place[first]) ++first;
            for (std::size_t i = 0; i < r.size(); ++i)
                if (place[i] && r[i] == ' ') r[i] = '0';
            if (first < r.size()) r[first] = '-';
            return;
        }
    }
    for (std::size_t i = 0; i < r.size(); ++i)
        if (place[i] && r[i] == ' ') r[i] = '0';
}

std::string transformNumber(const Value& v, const Picture& p, const Settings& s) {
    const bool dated = p.flags & kDate;
    std::string dateTempl;
    if (dated) dateTempl = datePicture(s);
    const std::string& t = dated ? dateTempl : p.templ;
    const double value = v.num();
    const bool neg = value < 0;
    const bool parens = neg && (p.flags & (kParenCol | kParenHug));
    const bool absolute = neg && (parens || (p.flags & kDebit));
    const bool euro = p.flags & kEuro;

    // Digit places and decimals of the template (measured once per picture).
    int places = p.places, decimals = p.decimals, lastPlace = p.lastPlace;
    bool leadingPoint = p.leadingPoint;
    if (dated) {
        Picture m;
        measureNumberTemplate(t, m);
        places = m.places, decimals = m.decimals, lastPlace = m.lastPlace;
        leadingPoint = m.leadingPoint;
    }

    // Parentheses and DB show the value without its sign, in the value's own width.
    Value negated;
    if (absolute) {
        if (v.isInteger() && v.intValue() != std::numeric_limits<std::int64_t>::min())
            negated = Value::integer(-v.intValue(), v.width());
        else
            negated = Value::number(-v.num(), v.width(), v.decimals());
    }
    const Value& shown = absolute ? negated : v;
    std::string r;
    // Where r holds a digit place of the template: every character of a number shown
    // without a template, else the template's 9 # $ * (a literals-only template has none).
    const bool noTemplate = t.empty();
    auto isPlace = [&](std::size_t i) { return noTemplate ? i < r.size() : i < t.size() && numPlace(t[i]); };
    bool filled = false;  // the formatted number has no leading blank
    if (places == 0) {
        // No digit places: the value's own width and decimals (or the FIXED form).
        if (t.empty() && s.fixed)
            r = formatNumberFixed(shown, s.decimals);
        else
            r = formatNumberDefault(shown);
        filled = !r.empty() && r[0] != ' ';
        if (euro)
            for (char& c : r) c = c == '.' ? ',' : c == ',' ? '.' : c;
        if (!t.empty()) r = t;  // a template of literals only
    } else {
        int width = places + (decimals > 0 ? 1 : 0);
        thread_local std::string num;
        num.clear();
        appendNumber(num, shown, width + (leadingPoint ? 1 : 0), decimals);
        if (leadingPoint) {
            // One hidden integer place: dropped when it holds 0, else the value overflows.
            if (num[0] == '0')
                num.erase(0, 1);
            else
                num.assign(num.size() - 1, '*');
        }
        filled = !num.empty() && num[0] != ' ';
        // Pour the number into the template, one output character per template character.
        r.assign(t.size(), ' ');
        std::size_t k = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            char tc = t[i];
            bool beforeLast = static_cast<int>(i) < lastPlace;
            if (numPlace(tc)) {
                char c = ' ';
                if (k < num.size()) {
                    c = num[k++];
                    if (c == ' ' && (tc == '$' || tc == '*')) c = tc;
                }
                r[i] = c;
            } else if (tc == '.' && beforeLast) {
                r[i] = euro ? ',' : '.';
                ++k;
            } else if (tc == ',' && beforeLast) {
                if (i > 0 && isDigit(r[i - 1])) {
                    r[i] = euro ? '.' : ',';
                } else if (i > 0 && r[i - 1] == '-') {
                    // The sign moves next to the digits.
                    r[i - 1] = numPlace(t[i - 1]) ? ' ' : (i > 1 ? r[i - 2] : ' ');
                    r[i] = '-';
                } else {
                    r[i] = i == 0 ? ',' : r[i - 1];
                }
            } else {
                r[i] = tc;
            }
        }
    }
    // Per character of r: 1 where a digit place is (only parentheses and zero filling ask).
    std::string place;
    if (parens || (p.flags & kZeroPad)) {
        place.resize(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) place[i] = isPlace(i) ? 1 : 0;
    }

    if (parens) {
        bool hug = (p.flags & kParenHug) && !(p.flags & kZeroPad);
        std::size_t at = std::string::npos;
        if (hug) {
            // "@)": the parenthesis starts in the first column and slides right over
            // blanks only, to just before the number; a literal or a "*" or "$" fill in
            // the way stops it where it is (what it slid over stays as it was).
            std::size_t i = 0;
            while (i + 1 < r.size() && r[i + 1] == ' ') ++i;
            if (i > 0) at = i;
        }
        if (at == std::string::npos) {
            // First column; a number that fills its places loses its digits to stars
            // rather than one digit to the parenthesis.
            if (filled)
                for (std::size_t i = 0; i < r.size(); ++i)
                    if (place[i] && isDigit(r[i])) r[i] = '*';
            at = 0;
        }
        if (!r.empty()) r[at] = '(';
        r += ')';
        place += '\0';
    }
    if (p.flags & kZeroPad) zeroPad(r, place, neg && !absolute);
    if ((p.flags & kCredit) && value > 0) r += " CR";
    if ((p.flags & kDebit) && neg) r += " DB";
    if (p.flags & kLeft) leftJustify(r, parens);
    finish(r, p, (p.flags & kBlankZero) && value == 0.0);
    return r;
}

// The pictures used last, parsed: formulas apply the same few pictures over and over.
const Picture& cachedPicture(std::string_view picture) {
    struct Entry {
        std::string text;
        Picture pic;
        bool used = false;
    };
    thread_local Entry cache[8];
    thread_local unsigned next = 0;
    for (Entry& e : cache)
        if (e.used && e.text == picture) return e.pic;
    Entry& e = cache[next++ % 8];
    e.text.assign(picture);
    e.pic = parsePicture(picture);
    e.used = true;
    return e.pic;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture, const Settings& s) {
    // Long pictures are not kept, so the cache stays small whatever the input.
    Picture uncached;
    if (picture.size() > 256) uncached = parsePicture(picture);
    const Picture& p = picture.size() > 256 ? uncached : cachedPicture(picture);
    switch (v.type()) {
        case Type::Char: return transformText(v.str(), p, s);
        case Type::Number: return transformNumber(v, p, s);
        case Type::Date: return transformDate(v.jdn(), p, s);
        case Type::Logical: return transformLogical(v.logical(), p, s);
        case Type::Array:
        case Type::Nil: break;
    }
    return std::string();
}

std::optional<int> pictureDecimals(std::string_view picture) {
    const Picture& p = cachedPicture(picture);
    if ((p.flags & kDate) || p.places == 0) return std::nullopt;
    return p.decimals;
}

}  // namespace xbase
