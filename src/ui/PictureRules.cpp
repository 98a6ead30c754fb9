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

}  // namespace

PictureRules::PictureRules(std::string_view picture, char type, int width, int decimals)
    : type_(type), width_(std::max(1, width)), fieldDec_(std::max(0, decimals)) {
    std::string_view tmpl = picture;
    if (!picture.empty() && picture[0] == '@') {
        std::size_t end = picture.find_first_of(" \t");
        std::string_view functions =
            picture.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        upperAll_ = functions.find('!') != std::string_view::npos;
        tmpl = end == std::string_view::npos ? std::string_view() : picture.substr(end + 1);
    }
    template_ = std::string(tmpl);

    if (numeric()) {
        const int fieldInt = fieldDec_ > 0 ? width_ - fieldDec_ - 1 : width_;
        int ti = 0, td = 0;
        bool afterPoint = false;
        for (char c : template_) {
            if (c == '.')
                afterPoint = true;
            else if (c == '9' || c == '#')
                (afterPoint ? td : ti)++;
        }
        if (ti == 0 && td == 0) {
            intDigits_ = fieldInt;
            decimals_ = fieldDec_;
        } else {
            intDigits_ = std::min(ti, fieldInt);
            decimals_ = std::min(td, fieldDec_);
            transformPicture_ = template_;
        }
        intDigits_ = std::max(1, intDigits_);
        maxChars_ = 1 + intDigits_ + (decimals_ > 0 ? 1 + decimals_ : 0);
    } else {
        maxChars_ = template_.empty() ? width_ : std::min<int>(static_cast<int>(template_.size()), width_);
    }
}

std::optional<std::string> PictureRules::accept(std::string_view typed) const {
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
        int maxBefore = negative ? std::min(intDigits_, fieldInt - 1) : intDigits_;
        if (before > maxBefore || after > decimals_) return std::nullopt;
        return s;
    }
    if (static_cast<int>(typed.size()) > maxChars_) return std::nullopt;
    std::string out(typed);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        char place = i < template_.size() ? template_[i] : 'X';
        if (upperAll_ || place == '!') c = xbase::upperAscii(c);
        if (c == ' ') continue;
        switch (place) {
            case '9':
                if (!isDigit(c)) return std::nullopt;
                break;
            case '#':
                if (!isDigit(c) && c != '-' && c != '+') return std::nullopt;
                break;
            case 'A':
                if (!isLetter(c)) return std::nullopt;
                break;
            case 'N':
                if (!isLetter(c) && !isDigit(c)) return std::nullopt;
                break;
            default: break;
        }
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
    return trimmed(xbase::transform(v, transformPicture_, settings_));
}

std::string PictureRules::editText(const xbase::Value& v) const {
    if (!numeric() || !v.isNumber()) return display(v);
    if (v.num() == 0) return {};  // an empty field to type into
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals_, v.num());
    return buf;
}

xbase::Value PictureRules::value(std::string_view text) const {
    if (!numeric()) {
        std::string s(text);
        if (upperAll_) s = xbase::upperAscii(s);
        return xbase::Value::text(std::move(s));
    }
    double d = xbase::textToNumber(trimmed(text));
    double scale = std::pow(10.0, decimals_);
    d = std::round(d * scale) / scale;
    if (fieldDec_ > 0) return xbase::Value::number(d, width_ - fieldDec_ - 1, fieldDec_);
    return xbase::Value::integer(static_cast<std::int64_t>(std::llround(d)), width_);
}

}  // namespace ui
