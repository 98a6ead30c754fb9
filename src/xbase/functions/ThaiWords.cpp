// Numbers, months and dates in Thai words for tickets and reports: BAHT, TON, MONTHNAME,
// BCYEAR, and TIME2TIME (minutes between two moments). Results are CP874 bytes.
//
// BAHT and TON read the amount as the runtime prints it (STR with 2 or 3 decimals) and
// write it out place by place. Beyond the printed layout of nine whole digits the
// millions are read again the same way ("... ล้านล้าน"); a negative amount is written as
// its absolute value after "ลบ" (minus).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

struct Words {
    std::string digit[10];
    std::string ten, twenty, hundred, thousand, tenThousand, hundredThousand, million, et;
    std::string baht, satang, exactly, ton, kilogram, minus, dayPrefix, buddhistEra;
    std::string month[12];
};

// The words are written here in UTF-8 and converted to CP874 once.
const Words& words() {
    static const Words w = [] {
        Words x;
        const char* digits[10] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
        for (int i = 0; i < 10; ++i) x.digit[i] = utf8ToCp874(digits[i]);
        x.ten = utf8ToCp874("สิบ");
        x.twenty = utf8ToCp874("ยี่สิบ");
        x.hundred = utf8ToCp874("ร้อย");
        x.thousand = utf8ToCp874("พัน");
        x.tenThousand = utf8ToCp874("หมื่น");
        x.hundredThousand = utf8ToCp874("แสน");
        x.million = utf8ToCp874("ล้าน");
        x.et = utf8ToCp874("เอ็ด");
        x.baht = utf8ToCp874("บาท");
        x.satang = utf8ToCp874("สตางค์");
        x.exactly = utf8ToCp874("ถ้วน");
        x.ton = utf8ToCp874("ตัน");
        x.kilogram = utf8ToCp874("กิโลกรัม");
        x.minus = utf8ToCp874("ลบ");
        x.dayPrefix = utf8ToCp874("วันที่");
        x.buddhistEra = utf8ToCp874("พ.ศ.");
        const char* months[12] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                                  "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
        for (int i = 0; i < 12; ++i) x.month[i] = utf8ToCp874(months[i]);
        return x;
    }();
    return w;
}

// The tens place: 2 is "ยี่สิบ", 1 is "สิบ", other digits their word and "สิบ", 0 nothing.
void tensPlace(std::string& out, int d) {
    const Words& w = words();
    if (d == 2)
        out += w.twenty;
    else if (d == 1)
        out += w.ten;
    else if (d != 0)
        out += w.digit[d] + w.ten;
}

// A whole number followed by its unit word: groups of six digits, the higher ones read
// again with "ล้าน". The units place: 0 gives the unit word alone, 1 after a tens digit
// "เอ็ด", else the digit's word.
void wholeNumber(std::string& out, unsigned long long n, const std::string& unit) {
    const Words& w = words();
    if (n >= 1000000ULL) wholeNumber(out, n / 1000000ULL, w.million);
    int d[6];
    unsigned long long low = n % 1000000ULL;
    for (int i = 0; i < 6; ++i) {
        d[i] = static_cast<int>(low % 10);
        low /= 10;
    }
    const std::string* places[4] = {&w.hundred, &w.thousand, &w.tenThousand, &w.hundredThousand};
    for (int i = 5; i >= 2; --i)
        if (d[i] != 0) out += w.digit[d[i]] + *places[i - 2];
    tensPlace(out, d[1]);
    if (d[0] == 1 && d[1] != 0)
        out += w.et;
    else if (d[0] != 0)
        out += w.digit[d[0]];
    out += unit;
}

// The last place of satang or kilograms: 1 after a tens digit is "เอ็ด", else "หนึ่ง".
void lastPlace(std::string& out, int tens, int d) {
    const Words& w = words();
    if (d == 1)
        out += tens != 0 ? w.et : w.digit[1];
    else if (d != 0)
        out += w.digit[d];
}

// Splits |x| as STR(|x|, 30, decimals) shows it into whole part and fraction digits.
bool splitAmount(double x, int decimals, unsigned long long& whole, int& frac) {
    std::string s = formatNumber(makeDouble(std::fabs(x), decimals), 30, decimals);
    if (s[0] == '*') return false;
    std::size_t dot = s.find('.');
    std::string w = s.substr(0, dot), f = s.substr(dot + 1);
    std::size_t i = w.find_first_not_of(' ');
    std::string digits = i == std::string::npos ? std::string() : w.substr(i);
    if (digits.size() > 19) return false;
    whole = digits.empty() ? 0 : std::stoull(digits);
    frac = std::stoi(f);
    return true;
}

Value BAHT(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 3101, "BAHT");
    const Words& w = words();
    unsigned long long whole = 0;
    int satang = 0;
    if (!splitAmount(a[0].num(), 2, whole, satang) || whole >= 1000000000000000000ULL)
        return argError(rt, a, 3101, "BAHT");
    if (whole == 0 && satang == 0) return Value::text("");
    std::string out;
    if (a[0].num() < 0) out += w.minus;
    wholeNumber(out, whole, w.baht);
    tensPlace(out, satang / 10);
    lastPlace(out, satang / 10, satang % 10);
    out += satang > 0 ? w.satang : w.exactly;
    return Value::text(std::move(out));
}

Value TON(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 3102, "TON");
    const Words& w = words();
    unsigned long long whole = 0;
    int kg = 0;
    if (!splitAmount(a[0].num(), 3, whole, kg) || whole >= 1000000000000000000ULL) return argError(rt, a, 3102, "TON");
    std::string out;
    if (a[0].num() < 0 && (whole != 0 || kg != 0)) out += w.minus;
    wholeNumber(out, whole, w.ton);
    if (kg / 100 != 0) out += w.digit[kg / 100] + w.hundred;
    tensPlace(out, kg / 10 % 10);
    lastPlace(out, kg / 10 % 10, kg % 10);
    if (kg > 0) out += w.kilogram;
    return Value::text(std::move(out));
}

// The Thai month name of 1 .. 12; other numbers give "".
Value MONTHNAME(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 3103, "MONTHNAME");
    double m = a[0].num();
    if (!(m >= 1 && m < 13)) return Value::text("");
    return Value::text(words().month[static_cast<int>(m) - 1]);
}

// "วันที่  05  มีนาคม  พ.ศ.2565": the day and month of the date written dd/mm/yyyy, and
// the Buddhist-era year. The empty date gives "".
Value BCYEAR(Runtime& rt, Args& a) {
    if (!a[0].isDate()) return argError(rt, a, 3104, "BCYEAR");
    if (a[0].isEmptyDate()) return Value::text("");
    const Words& w = words();
    Ymd d = ymdFromDate(a[0].jdn());
    char day[16], year[16];
    std::snprintf(day, sizeof day, "%02d", d.day);
    std::snprintf(year, sizeof year, "%04d", d.year + 543);
    return Value::text(w.dayPrefix + "  " + day + "  " + w.month[d.month - 1] + "  " + w.buddhistEra + year);
}

// Hours: the value of the first two characters; minutes: of the two after "hh:" (for the
// five-character "hh:mm" that is the last two; a time that still carries its seconds is
// read the same way instead of taking the seconds for minutes).
int minutesOfDay(const std::string& t) {
    int h = static_cast<int>(textToNumber(t.substr(0, 2)));
    std::string mm = t.size() >= 5 ? t.substr(3, 2) : t.size() >= 2 ? t.substr(t.size() - 2) : t;
    return h * 60 + static_cast<int>(textToNumber(mm));
}

Value TIME2TIME(Runtime& rt, Args& a) {
    if (!a[0].isDate() || !a[1].isText() || !a[2].isDate() || !a[3].isText()) return argError(rt, a, 3105, "TIME2TIME");
    std::int64_t days = static_cast<std::int64_t>(a[2].jdn()) - a[0].jdn();
    std::int64_t r = days * 1440 + minutesOfDay(a[3].str()) - minutesOfDay(a[1].str());
    return Value::integer(r);
}

// SPLIT(text, width, n): line n (from 1) of the text broken into lines of at most `width`
// columns, for a long text (an amount in words) printed over several lines of a form.
// Lines break at blanks, which are dropped at the break; a word wider than a line is cut
// at the width. A Thai mark takes no column and stays with its consonant. A line past the
// last, a width below 1 or an n below 1 give "".
Value SPLIT(Runtime& rt, Args& a) {
    if (!a[0].isText() || !a[1].isNumber() || !a[2].isNumber()) return argError(rt, a, 3108, "SPLIT");
    const double width = count(a[1]), wanted = count(a[2]);
    if (width < 1 || wanted < 1) return Value::text("");
    const std::string& t = a[0].str();
    const auto columns = static_cast<std::size_t>(std::min(width, 1e9));
    std::size_t at = 0, line = 0;
    for (;;) {
        while (at < t.size() && t[at] == ' ') ++at;
        if (at >= t.size()) return Value::text("");
        // The longest piece of `columns` columns from `at`; then back to its last blank
        // when the text goes on in the middle of a word.
        std::size_t end = at, used = 0;
        while (end < t.size() && (used < columns || cp874IsMark(static_cast<unsigned char>(t[end])))) {
            if (!cp874IsMark(static_cast<unsigned char>(t[end]))) ++used;
            ++end;
        }
        std::size_t next = end;
        if (end < t.size() && t[end] != ' ') {
            const std::size_t blank = t.rfind(' ', end - 1);
            if (blank != std::string::npos && blank > at) next = end = blank;
        }
        if (++line == static_cast<std::size_t>(std::min(wanted, 1e9))) {
            while (end > at && t[end - 1] == ' ') --end;
            return Value::text(t.substr(at, end - at));
        }
        at = next;
    }
}

}  // namespace

void registerThaiFunctions(FunctionRegistry& r) {
    r.add("SPLIT", SPLIT);
    r.add("BAHT", BAHT);
    r.add("TON", TON);
    r.add("MONTHNAME", MONTHNAME);
    r.add("BCYEAR", BCYEAR);
    r.add("TIME2TIME", TIME2TIME);
}

}  // namespace xbase::fn
