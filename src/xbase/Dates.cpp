/*
 * Converts between calendar dates, Julian day numbers and their text forms. dateFromYmd and
 * ymdFromDate are the two directions of the day-number arithmetic. Every text output goes through
 * dtosDigits, whose eight "YYYYMMDD" characters are placed by dtos directly or by a DateFormatPlan
 * per format, and stod and ctod read text back through dateFromYmd. ymdFromDate and dtosDigits
 * each keep their last answer per thread.
 */
#include "xbase/Dates.h"

#include <cmath>
#include <cstdio>

#include <cstring>

#include "xbase/Text.h"

namespace xbase {

static bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero for a bad month, so the day check in dateFromYmd rejects every day.
    if (month < 1 || month > 12) return 0;
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

std::int32_t dateFromYmd(int y, int m, int d) {
    if (y < 0 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return 0;
    // Months are counted from March, with a 1 for January and February, which join the year
    // before. The leap day then falls at the end of the year, and (153*mm+2)/5 gives the days
    // before each month. Example: 2000-01-01 has a 1, yy 6799 and mm 10, and gives 2451545.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

Ymd ymdFromDate(std::int32_t jdn) {
    Ymd r;
    if (jdn <= 0) return r;
    // The last date asked for is kept: reports and lists show the same dates many times.
    thread_local std::int32_t lastJdn = 0;
    thread_local Ymd last;
    // The cache starts at 0, which returns above, so a stale entry is never read for the empty
    // date.
    if (jdn == lastJdn) return last;
    // In 64 bits: every positive day number, the largest too, without overflow.
    const std::int64_t a = std::int64_t(jdn) + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    r.month = static_cast<int>(m + 3 - 12 * (m / 10));
    r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    lastJdn = jdn;
    last = r;
    return r;
}

int dayOfWeek(std::int32_t jdn) {
    if (jdn <= 0) return 0;
    // 2451545 (2000-01-01, a Saturday) gives (2451546 % 7) + 1 = 7.
    return static_cast<int>((jdn + 1) % 7) + 1;
}

std::int32_t stod(std::string_view t) {
    if (t.size() < 8) return 0;
    auto v = [&](int i) { return static_cast<int>(static_cast<unsigned char>(t[i])) - '0'; };
    int y = v(0) * 1000 + v(1) * 100 + v(2) * 10 + v(3);
    int m = v(4) * 10 + v(5);
    int d = v(6) * 10 + v(7);
    return dateFromYmd(y, m, d);
}

// The eight characters of DTOS into `digits`.
static void dtosDigitsOf(std::int32_t jdn, char digits[8]);

// The last date's digits are kept, as its year, month and day are.
void dtosDigits(std::int32_t jdn, char digits[8]) {
    thread_local std::int32_t lastJdn = 0;
    thread_local char last[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The initial state matches day 0 with eight blanks, the same result dtosDigitsOf would write.
    if (jdn != lastJdn) {
        dtosDigitsOf(jdn, last);
        lastJdn = jdn;
    }
    std::memcpy(digits, last, 8);
}

static void dtosDigitsOf(std::int32_t jdn, char digits[8]) {
    Ymd d = ymdFromDate(jdn);
    // A negative day number also gives blanks: its ymdFromDate is all zero and would otherwise
    // print as "00000000".
    if (jdn <= 0 || d.year < 0 || d.year > 9999) {
        for (int i = 0; i < 8; ++i) digits[i] = ' ';
        return;
    }
    digits[0] = static_cast<char>('0' + d.year / 1000);
    digits[1] = static_cast<char>('0' + d.year / 100 % 10);
    digits[2] = static_cast<char>('0' + d.year / 10 % 10);
    digits[3] = static_cast<char>('0' + d.year % 10);
    digits[4] = static_cast<char>('0' + d.month / 10);
    digits[5] = static_cast<char>('0' + d.month % 10);
    digits[6] = static_cast<char>('0' + d.day / 10);
    digits[7] = static_cast<char>('0' + d.day % 10);
}

void appendDtos(std::string& out, std::int32_t jdn) {
    char digits[8];
    dtosDigits(jdn, digits);
    out.append(digits, 8);
}

std::string dtos(std::int32_t jdn) {
    std::string s;
    appendDtos(s, jdn);
    return s;
}

DateFormatPlan::DateFormatPlan(std::string_view fmt) {
    text_.reserve(fmt.size());
    from_.reserve(fmt.size());
    bool usedD = false, usedM = false, usedY = false;
    // from_ stores the DTOS index plus one, because 0 marks a character copied from text_.
    auto digit = [&](int i) {
        text_ += ' ';
        from_ += static_cast<char>(i + 1);
    };
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = upperAscii(fmt[i]);
        std::size_t n = 1;
        while (i + n < fmt.size() && upperAscii(fmt[i + n]) == c) ++n;
        std::size_t left = n;
        if (c == 'D' && !usedD) {
            // Two or more D take both day digits and a single D takes only the units digit. The
            // rest of a longer run, and any later run of a letter already used, is copied as
            // written. Example: "dd/mm/yy" fills indexes 6 7, 4 5 and 2 3 and keeps both slashes.
            if (n >= 2) digit(6), --left;
            digit(7), --left;
            usedD = true;
        } else if (c == 'M' && !usedM) {
            if (n >= 2) digit(4), --left;
            digit(5), --left;
            usedM = true;
        } else if (c == 'Y' && !usedY) {
            // Four or more Y: the whole year; fewer: its last n digits.
            std::size_t k = n >= 4 ? 4 : n;
            for (std::size_t j = 4 - k; j < 4; ++j) digit(static_cast<int>(j));
            left -= k;
            usedY = true;
        }
        text_.append(left, fmt[i]);
        from_.append(left, '\0');
        i += n;
    }
}

void DateFormatPlan::append(std::string& out, std::int32_t jdn) const {
    char digits[8];
    dtosDigits(jdn, digits);
    std::size_t at = out.size();
    out += text_;
    // Taken after the append, because out may have been reallocated.
    char* o = out.data() + at;
    const char* from = from_.data();
    for (std::size_t i = 0, n = from_.size(); i < n; ++i)
        if (from[i]) o[i] = digits[from[i] - 1];
}

// Builds a new plan on each call; a DateFormatPlan kept by the caller avoids parsing the format
// again.
void appendDtoc(std::string& out, std::int32_t jdn, std::string_view fmt) { DateFormatPlan(fmt).append(out, jdn); }

std::string dtoc(std::int32_t jdn, std::string_view fmt) {
    std::string s;
    s.reserve(fmt.size());
    appendDtoc(s, jdn, fmt);
    return s;
}

std::int32_t ctod(std::string_view text, std::string_view fmt, int epoch) {
    // The order of the fields: where D, M and Y first appear in the format.
    int posD = -1, posM = -1, posY = -1;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = upperAscii(fmt[i]);
        if (c == 'D' && posD < 0) posD = static_cast<int>(i);
        if (c == 'M' && posM < 0) posM = static_cast<int>(i);
        if (c == 'Y' && posY < 0) posY = static_cast<int>(i);
    }
    if (posD < 0 || posM < 0 || posY < 0) return 0;
    // A rank is a field's place among the three, and it indexes fields below: for "yyyy-mm-dd" the
    // year has rank 0, the month 1 and the day 2.
    int rankD = (posD > posM) + (posD > posY);
    int rankM = (posM > posD) + (posM > posY);
    int rankY = (posY > posD) + (posY > posM);

    long fields[3] = {0, 0, 0};
    bool seen[3] = {false, false, false};
    int f = 0;
    std::size_t i = 0;
    while (i < text.size() && f < 3) {
        while (i < text.size() && !isDigit(text[i])) ++i;
        if (i >= text.size()) break;
        long v = 0;
        while (i < text.size() && isDigit(text[i])) {
            // Digits past the bound are consumed without growing v, so a long run cannot overflow
            // and is rejected by the range checks below.
            if (v < 100000) v = v * 10 + (text[i] - '0');
            ++i;
        }
        fields[f] = v;
        seen[f] = true;
        ++f;
    }
    if (!seen[0] || !seen[1] || !seen[2]) return 0;
    long d = fields[rankD], m = fields[rankM], y = fields[rankY];
    // With epoch 1950, 30 becomes 1930, which is below the epoch, so it becomes 2030; 75 becomes
    // 1975.
    if (y < 100) {
        long century = epoch / 100 * 100;
        y += century;
        if (y < epoch) y += 100;
    }
    if (d > 31 || m > 12 || y > 9999) return 0;
    return dateFromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

std::int32_t dateArgument(std::string_view text) {
    auto digits = [](std::string_view t) {
        for (char c : t)
            if (!isDigit(c)) return false;
        return !t.empty();
    };
    // "ddmmyyyy" is rewritten with slashes so that one ctod call reads both forms. Epoch 0 leaves
    // any year below 100 as it stands.
    if (text.size() == 8 && digits(text)) {
        const std::string slashed =
            std::string(text.substr(0, 2)) + "/" + std::string(text.substr(2, 2)) + "/" + std::string(text.substr(4));
        return ctod(slashed, "dd/mm/yyyy", 0);
    }
    const std::size_t first = text.find('/');
    const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view day = text.substr(0, first), month = text.substr(first + 1, second - first - 1),
                           year = text.substr(second + 1);
    // Checking each part first refuses texts that ctod alone would accept, such as "1/2/03" or
    // "1/2/2003/4".
    if (!digits(day) || day.size() > 2 || !digits(month) || month.size() > 2 || !digits(year) || year.size() != 4)
        return 0;
    return ctod(text, "dd/mm/yyyy", 0);
}

const char* monthNameEn(int m) {
    static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    return m >= 1 && m <= 12 ? names[m - 1] : "";
}

const char* dayNameEn(int dow) {
    static const char* names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return dow >= 1 && dow <= 7 ? names[dow - 1] : "";
}

std::string clockTime(double secondsOfDay) {
    // Example: -1 second stays -1 here, becomes 86399 below and prints as "23:59:59".
    long long s = static_cast<long long>(std::floor(secondsOfDay)) % 86400;
    if (s < 0) s += 86400;
    char b[16];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return b;
}

}  // namespace xbase
