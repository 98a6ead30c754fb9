#pragma once
// Dates as Julian day numbers (0 is the empty date) and their text forms: DTOS/STOD
// ("YYYYMMDD"), DTOC/CTOD by a date format ("dd/mm/yyyy", "yyyy-mm-dd", ...) and the
// epoch that places two-digit years.
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The day number of a calendar date (proleptic Gregorian), or 0 when the date does not
// exist (month 13, 31 February, a year outside 0..9999).
std::int32_t dateFromYmd(int year, int month, int day);
// The calendar date of a day number (proleptic Gregorian, the year before 1 is 0); all
// zero for the empty date and day numbers below 1.
Ymd ymdFromDate(std::int32_t jdn);
// Day of the week, Sunday 1 .. Saturday 7; 0 for the empty date.
int dayOfWeek(std::int32_t jdn);
int daysInMonth(int year, int month);

// "YYYYMMDD", or eight blanks for the empty date and a date outside the years 0..9999.
std::string dtos(std::int32_t jdn);
void appendDtos(std::string& out, std::int32_t jdn);
// The same eight characters into `digits` (no terminating zero).
void dtosDigits(std::int32_t jdn, char digits[8]);
// Reads "YYYYMMDD"; anything that is not a valid date gives the empty date. Each of the
// eight characters counts as its code minus '0', as the reference runtime reads them, so
// an embedded blank gives a strange year rather than an error.
std::int32_t stod(std::string_view text);

// The date as the format shows it: runs of D, M and Y (any case) take the day, month and
// year, every other character is copied; the result is as long as the format. The empty
// date shows blanks in place of the digits.
std::string dtoc(std::int32_t jdn, std::string_view format);
void appendDtoc(std::string& out, std::int32_t jdn, std::string_view format);

// A date format prepared once for many dates: each character of the result is either a
// digit of the date's "YYYYMMDD" form or a character of the format.
class DateFormatPlan {
public:
    explicit DateFormatPlan(std::string_view format = "dd/mm/yyyy");
    void append(std::string& out, std::int32_t jdn) const;
    std::size_t size() const { return text_.size(); }

private:
    std::string text_;  // the format, with the digit places to be filled
    std::string from_;  // per character: 0 copy text_, 1..8 that DTOS digit
};
// Reads a date typed in the order of the format (day, month and year fields separated by
// any non-digits; fields need not have two digits). A year below 100 is placed in the
// hundred years that begin at `epoch`. Invalid or missing fields give the empty date.
std::int32_t ctod(std::string_view text, std::string_view format, int epoch);
// A date given as an argument, where no picture guides the typing (the command line):
// "dd/mm/yyyy", also "d/m/yyyy", or the eight digits "ddmmyyyy". The year has its four
// digits (a two-digit year is refused rather than placed by an epoch the caller cannot
// see). The empty date for anything else, a date that does not exist included.
std::int32_t dateArgument(std::string_view text);

// English month and day names, "" for 0 or out of range.
const char* monthNameEn(int month);
const char* dayNameEn(int dow);

// A time of day as the system writes it, "hh:mm:ss": whole seconds, taken modulo a day
// (a negative count counts back from midnight).
std::string clockTime(double secondsOfDay);

}  // namespace xbase
