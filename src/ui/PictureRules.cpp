/*
 * Turns an xBase picture into the rules one edit field types by, and converts between field values
 * and text. The constructor splits off the "@" functions and keeps the template after them; it
 * then sizes a number (digits before and after the point, characters typed) or marks a text
 * template as having fixed characters, or as digit places around one point. fit() picks
 * fitNumberText(), fitTemplate() or accept() by that shape. accept() goes back through fit() for a
 * template with fixed characters. display(), editText() and value() carry a value into and out of
 * the field.
 */
#include "ui/PictureRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xbase/Numbers.h"
#include "xbase/Text.h"
#include "xbase/Transform.h"

namespace ui {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0xA1;  // Thai letters too
}

std::string trimmed(std::string_view s) { return std::string(xbase::trimBlanks(s)); }

bool isPlace(char t) { return std::string_view("9#!ANXLY").find(t) != std::string_view::npos; }
bool isDigitPlace(char t) { return t == '9' || t == '#'; }

}  // namespace

PictureRules::PictureRules(std::string_view picture, char type, int width, int decimals)
    : type_(type), width_(std::max(1, width)), fieldDec_(std::max(0, decimals)) {
    std::string_view tmpl = picture;
    // "@! 999" gives functions "!" and template "999"; "@!" alone has no blank, so the template
    // stays empty and only the upper-casing remains.
    if (!picture.empty() && picture[0] == '@') {
        std::size_t end = picture.find_first_of(" \t");
        std::string_view functions =
            picture.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        upperAll_ = functions.find('!') != std::string_view::npos;
        tmpl = end == std::string_view::npos ? std::string_view() : picture.substr(end + 1);
    }
    template_ = std::string(tmpl);

    if (numeric()) {
        // The integer digits the field can store: an N10.3 field has 10 - 3 - 1 = 6, an N5 field
        // 5.
        const int fieldInt = fieldDec_ > 0 ? width_ - fieldDec_ - 1 : width_;
        int ti = 0, td = 0;
        bool afterPoint = false;
        for (char c : template_) {
            if (c == '.')
                afterPoint = true;
            else if (c == '9' || c == '#')
                (afterPoint ? td : ti)++;
        }
        // A picture without digit places takes the field's own shape, and no TRANSFORM picture is
        // kept, so display() formats the number as the field holds it.
        if (ti == 0 && td == 0) {
            intDigits_ = fieldInt;
            decimals_ = fieldDec_;
        } else {
            // "99,999.999" on an N10.3 field counts 5 and 3 and keeps them. "9999999.99" on the
            // same field is cut to 6 and 2.
            intDigits_ = std::min(ti, fieldInt);
            decimals_ = std::min(td, fieldDec_);
            transformPicture_ = template_;
        }
        intDigits_ = std::max(1, intDigits_);
        // One character for a sign, then the digits, then the point and decimals when there are
        // any: 1 + 5 + 1 + 3 = 10 for the example above.
        maxChars_ = 1 + intDigits_ + (decimals_ > 0 ? 1 + decimals_ : 0);
    } else {
        maxChars_ = template_.empty() ? width_ : std::min<int>(static_cast<int>(template_.size()), width_);
        int fixed = 0, digits = 0;
        for (std::size_t i = 0; i < template_.size(); ++i) {
            if (isDigitPlace(template_[i])) ++digits;
            if (isPlace(template_[i])) continue;
            ++fixed;
            if (template_[i] == '.') pointAt_ = static_cast<int>(i);
        }
        fixedChars_ = fixed > 0;
        // Only digit places around one point, with places on both sides: a number.
        const int size = static_cast<int>(template_.size());
        // "99.99" keeps pointAt_ = 2. A second point, another fixed character, or a point at
        // either end sets it back to -1, and the template is handled as an ordinary one.
        if (fixed != 1 || digits + 1 != size || pointAt_ <= 0 || pointAt_ + 1 >= size) pointAt_ = -1;
    }
}

// The '!', 'X', 'L' and 'Y' places, and any unknown one, take every character. A blank passes on
// every place.
bool PictureRules::placeTakes(char place, char c) const {
    if (c == ' ') return true;
    switch (place) {
        case '9': return isDigit(c);
        case '#': return isDigit(c) || c == '-' || c == '+';
        case 'A': return isLetter(c);
        case 'N': return isLetter(c) || isDigit(c);
        default: return true;
    }
}

char PictureRules::fixedAt(int place) const {
    // Past maxChars_ there is no place. Since maxChars_ is at most the template's size for a
    // template with fixed characters, the index stays inside template_.
    if (!positional() || place < 0 || place >= maxChars_) return 0;
    const char t = template_[static_cast<std::size_t>(place)];
    return isPlace(t) ? 0 : t;
}

std::optional<PictureRules::Fitted> PictureRules::fit(std::string_view typed, int cursor) const {
    if (type_ == 'C' && pointAt_ > 0) return fitNumberText(typed, cursor);
    if (type_ == 'C' && fixedChars_) return fitTemplate(typed, cursor);
    std::optional<std::string> r = accept(typed);
    if (!r) return std::nullopt;
    // Letters upper-cased in their places; a number's blanks stay while it is typed.
    if (r->size() != typed.size()) return Fitted{std::string(typed), cursor};
    return Fitted{*r, cursor};
}

std::optional<PictureRules::Fitted> PictureRules::fitTemplate(std::string_view typed, int cursor) const {
    const std::string& t = template_;
    const std::size_t size = static_cast<std::size_t>(maxChars_);
    std::string out;
    // -1 until the typed character just before the cursor has been placed; a cursor at 0 stays at
    // 0.
    int outCursor = cursor <= 0 ? 0 : -1;
    std::size_t segment = 0;  // where the places after the last fixed character begin
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        // A typed character meets a fixed place it does not match.
        if (out.size() < size && !isPlace(t[out.size()]) && c != t[out.size()]) {
            if (!isLetter(c) && !isDigit(c)) {
                out += t[out.size()];  // a separator where a fixed character stands is that one
                segment = out.size();
                if (static_cast<int>(i) + 1 == cursor) outCursor = static_cast<int>(out.size());
                continue;
            }
            while (out.size() < size && !isPlace(t[out.size()])) out += t[out.size()];
            segment = out.size();
        }
        // More characters than the template has places: the text is refused.
        if (out.size() >= size) return std::nullopt;
        const char place = t[out.size()];
        // Reached only when the typed character is the fixed character itself.
        if (!isPlace(place)) {  // the fixed character itself
            out += c;
            segment = out.size();
        } else {
            // A fixed character typed before its place: what was typed since the last one
            // moves up to it.
            std::size_t next = out.size();
            while (next < size && isPlace(t[next])) ++next;
            // For "99/99/9999" with "1/" typed, next is 2, and pad 1 puts a '0' in front at
            // segment 0, giving "01/". Typing "3/" then pads at segment 3, giving "01/03/".
            if (c != ' ' && next < size && t[next] == c && !(isLetter(c) || isDigit(c))) {
                const std::size_t pad = next - out.size();
                std::string fill;
                // The fill takes the places the shifted characters leave behind: a digit place
                // gets '0', and any other place a blank.
                for (std::size_t k = 0; k < pad; ++k) fill += isDigitPlace(t[segment + k]) ? '0' : ' ';
                out.insert(segment, fill);
                out += c;
                segment = out.size();
            } else {
                out += c;
            }
        }
        if (static_cast<int>(i) + 1 == cursor) outCursor = static_cast<int>(out.size());
    }
    // Every place holds what it takes (a text moved up may have put a letter on a digit).
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char place = t[i];
        if (!isPlace(place)) continue;
        if (upperAll_ || place == '!') out[i] = xbase::upperAscii(out[i]);
        if (!placeTakes(place, out[i])) return std::nullopt;
    }
    if (outCursor < 0) outCursor = static_cast<int>(out.size());
    return Fitted{out, outCursor};
}

// For "99.99": before = 2, after = 2. Typing "700" gives '7', '0', then the third digit finds two
// places filled and steps over the point, giving "70.0".
std::optional<PictureRules::Fitted> PictureRules::fitNumberText(std::string_view typed, int cursor) const {
    const int before = pointAt_;
    const int after = static_cast<int>(template_.size()) - pointAt_ - 1;
    std::string out;
    int outCursor = cursor <= 0 ? 0 : -1;
    int places = 0;  // on the side of the point being typed
    bool point = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '.') {
            // A second point is refused.
            if (point) return std::nullopt;
            point = true;
            places = 0;
            out += '.';
        } else {
            if (!point && places == before) {  // a digit where the point stands steps over it
                point = true;
                places = 0;
                out += '.';
            }
            // A side already full refuses further digits: "12.345" on "99.99" fails at '5'.
            if (places == (point ? after : before)) return std::nullopt;
            const char place = template_[static_cast<std::size_t>(point ? pointAt_ + 1 + places : places)];
            if (!placeTakes(place, c)) return std::nullopt;
            out += c;
            ++places;
        }
        if (static_cast<int>(i) + 1 == cursor) outCursor = static_cast<int>(out.size());
    }
    if (outCursor < 0) outCursor = static_cast<int>(out.size());
    return Fitted{out, outCursor};
}

std::optional<std::string> PictureRules::accept(std::string_view typed) const {
    // Fields of other types are shown only, so any typing is refused.
    if (type_ != 'C' && type_ != 'N') return std::nullopt;  // shown only
    if (numeric()) {
        std::string s = trimmed(typed);
        std::size_t i = 0;
        bool negative = !s.empty() && s[0] == '-';
        if (negative) ++i;
        int before = 0, after = 0;
        bool point = false;
        for (; i < s.size(); ++i) {
            char c = s[i];
            // A point is allowed once, and only when the number has decimals. A minus sign is
            // allowed only first; any other character refuses the text.
            if (c == '.' && !point && decimals_ > 0) {
                point = true;
            } else if (isDigit(c)) {
                (point ? after : before)++;
            } else {
                return std::nullopt;
            }
        }
        // The minus sign takes a place the field would otherwise give a digit.
        const int fieldInt = fieldDec_ > 0 ? width_ - fieldDec_ - 1 : width_;
        // On an N10.3 field without a picture, intDigits_ is 6, so "-123456" is refused and
        // "-12345" taken.
        int maxBefore = negative ? std::min(intDigits_, fieldInt - 1) : intDigits_;
        if (before > maxBefore || after > decimals_) return std::nullopt;
        return s;
    }
    if (fixedChars_) {
        // The cursor plays no part in the text fitTemplate() returns, so 0 serves.
        std::optional<Fitted> f = fit(typed, 0);
        if (!f) return std::nullopt;
        return f->text;
    }
    if (static_cast<int>(typed.size()) > maxChars_) return std::nullopt;
    std::string out(typed);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        // Characters past the template's end are checked as 'X' places, so "@!" on a C20 field
        // upper-cases any 20 characters.
        char place = i < template_.size() ? template_[i] : 'X';
        if (upperAll_ || place == '!') c = xbase::upperAscii(c);
        if (!placeTakes(place, c)) return std::nullopt;
    }
    return out;
}

std::string PictureRules::display(const xbase::Value& v) const {
    if (v.isNil()) return {};
    if (v.isText()) {
        std::string s = v.str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // transformPicture_ is empty when the picture had no digit places.
    return trimmed(xbase::transform(v, transformPicture_, settings_));
}

std::string PictureRules::editText(const xbase::Value& v) const {
    if (!numeric() || !v.isNumber()) return display(v);
    // Zero is typed into as an empty field, not as "0.00".
    if (v.num() == 0) return {};  // an empty field to type into
    char buf[64];
    // Plain digits with the picture's decimals: 1234.5 with two decimals gives "1234.50".
    std::snprintf(buf, sizeof buf, "%.*f", decimals_, v.num());
    return buf;
}

xbase::Value PictureRules::value(std::string_view text) const {
    if (!numeric()) {
        std::string s(text);
        // Places marked '!' were already upper-cased while typing; only "@!" needs it done again
        // here.
        if (upperAll_) s = xbase::upperAscii(s);
        return xbase::Value::text(std::move(s));
    }
    double d = xbase::textToNumber(trimmed(text));
    // Rounded to the picture's decimals, then stored with the field's: 3.14159 under "99.99"
    // becomes 3.14.
    double scale = std::pow(10.0, decimals_);
    d = std::round(d * scale) / scale;
    if (fieldDec_ > 0) return xbase::Value::number(d, width_ - fieldDec_ - 1, fieldDec_);
    // A field without decimals gets an integer of the field's width.
    return xbase::Value::integer(static_cast<std::int64_t>(std::llround(d)), width_);
}

}  // namespace ui
