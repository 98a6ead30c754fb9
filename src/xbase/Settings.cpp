/*
 * Keeps the date format, its prepared plan and the century flag in step, and maps setting names
 * and texts onto the fields. setDateFormat and setCentury both rebuild datePlan_ whenever the
 * format changes, and apply checks each value before changing any field.
 */
#include "xbase/Settings.h"

#include <cctype>
#include <charconv>

#include "xbase/Text.h"

namespace xbase {

Settings::Settings() { setDateFormat("dd/mm/yyyy"); }

void Settings::setDateFormat(std::string_view format) {
    dateFormat_ = std::string(format);
    datePlan_ = DateFormatPlan(dateFormat_);
    // Century follows the first run of Y in the new format.
    std::size_t i = 0;
    while (i < dateFormat_.size() && std::toupper(static_cast<unsigned char>(dateFormat_[i])) != 'Y') ++i;
    // "dd/mm/yy" finds a run of 2 and turns century off, "yyyy-mm-dd" a run of 4 and turns it on,
    // and a format with no Y turns it off.
    std::size_t n = 0;
    while (i + n < dateFormat_.size() && std::toupper(static_cast<unsigned char>(dateFormat_[i + n])) == 'Y') ++n;
    century_ = n >= 4;
}

void Settings::setCentury(bool on) {
    std::string out;
    out.reserve(dateFormat_.size() + 2);
    bool done = false;
    // Every byte is upper-cased and only the first Y run is rewritten: "dd/mm/yy" with on becomes
    // "DD/MM/YYYY". A format without Y only changes case, yet century_ still takes the new flag.
    for (std::size_t i = 0; i < dateFormat_.size();) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(dateFormat_[i])));
        if (c == 'Y' && !done) {
            std::size_t n = 0;
            while (i + n < dateFormat_.size() && std::toupper(static_cast<unsigned char>(dateFormat_[i + n])) == 'Y')
                ++n;
            out.append(on ? 4 : 2, 'Y');
            i += n;
            done = true;
        } else {
            out += c;
            ++i;
        }
    }
    dateFormat_ = out;
    datePlan_ = DateFormatPlan(dateFormat_);
    century_ = on;
}

static bool parseFlag(std::string_view v, bool& out) {
    std::string u = upperAscii(trimBlanks(v));
    // Matching is done on the trimmed, upper-cased text, so " on " and "yes" are both accepted.
    if (u == "ON" || u == ".T." || u == "1" || u == "TRUE" || u == "YES") {
        out = true;
        return true;
    }
    if (u == "OFF" || u == ".F." || u == "0" || u == "FALSE" || u == "NO") {
        out = false;
        return true;
    }
    return false;
}

static bool parseInt(std::string_view v, int& out) {
    v = trimBlanks(v);
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole trimmed text must be a number: "12a" and "" fail; a leading minus parses and is
    // left to the callers' range checks.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return false;
    out = n;
    return true;
}

bool Settings::apply(std::string_view name, std::string_view value) {
    std::string n = upperAscii(trimBlanks(name));
    if (n == "DATEFORMAT" || n == "DATE") {
        std::string_view f = trimBlanks(value);
        // An empty format is rejected and the current one is kept.
        if (f.empty()) return false;
        setDateFormat(f);
        return true;
    }
    bool flag = false;
    int num = 0;
    if (n == "CENTURY") {
        if (!parseFlag(value, flag)) return false;
        setCentury(flag);
        return true;
    }
    if (n == "FIXED" || n == "EXACT" || n == "SOFTSEEK") {
        if (!parseFlag(value, flag)) return false;
        (n == "FIXED" ? fixed : n == "EXACT" ? exact : softseek) = flag;
        return true;
    }
    if (n == "EPOCH") {
        // An out-of-range or unreadable value returns false and leaves epoch, or decimals below,
        // unchanged.
        if (!parseInt(value, num) || num < 0 || num > 9999) return false;
        epoch = num;
        return true;
    }
    if (n == "DECIMALS") {
        if (!parseInt(value, num) || num < 0 || num > 30) return false;
        decimals = num;
        return true;
    }
    return false;
}

}  // namespace xbase
