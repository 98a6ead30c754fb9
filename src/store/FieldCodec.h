#pragma once
// How field values are stored in a DBF record: text padded with blanks, numbers as
// right-aligned decimal text, dates as YYYYMMDD (blanks when empty), logicals as T/F.
// The same number formatting builds numeric index keys and STR() of a field.
#include <cstdint>
#include <string_view>

#include "xbase/Value.h"

namespace store {

struct FieldDef;

// --- numbers -----------------------------------------------------------------------

// Writes `v` into exactly `width` bytes with `dec` decimals: right-aligned, blank-padded,
// '-' before the first digit, a zero integer part written as "0", rounded half away from
// zero. When the value does not fit, the whole field is '*' and false is returned.
bool formatNumber(double v, int width, int dec, char* out);
bool formatInteger(std::int64_t v, int width, int dec, char* out);
// A numeric Value, by its integer or double form.
bool formatNumberValue(const xbase::Value& v, int width, int dec, char* out);

// Rounds half away from zero to `dec` places the way the runtime's ROUND() does (with the
// small precision factor that hides binary representation errors such as 2.675).
double roundHalfAway(double v, int dec);

// Reads stored numeric text leniently: leading blanks, a sign, digits, a point and
// digits; it stops at anything else; blanks read as 0.
struct ParsedNumber {
    bool isInt = true;
    std::int64_t i = 0;
    double d = 0.0;
    double asDouble() const { return isInt ? static_cast<double>(i) : d; }
};
ParsedNumber parseNumber(const char* p, int len);

// --- dates -------------------------------------------------------------------------

// Day numbers are the expression language's (xbase/Dates.h); a date field holds the years
// 1 to 9999.

// The day number of a calendar date, 0 when it is not valid or not one of those years.
std::int32_t jdnFromYmd(int y, int m, int d);
// Eight bytes YYYYMMDD to a day number; blanks or an invalid date give 0 (empty).
std::int32_t parseDtos(const char* p);
// Eight bytes YYYYMMDD, or eight blanks for the empty date and any date a field cannot hold.
void writeDtos(std::int32_t jdn, char* out);

// --- fields ------------------------------------------------------------------------

// The value of a field from its bytes in a record (`p` points at the field's first byte).
// N fields follow the convention shared with the expression language:
// dec > 0 -> number(v, len-dec-1, dec); dec == 0 -> integer(v, len).
xbase::Value decodeField(const FieldDef& f, const char* p);

// Stores `v` into a field's bytes. Throws EG_DATATYPE when the value's type does not
// match the field, EG_DATAWIDTH (after filling the field with '*') when a number does
// not fit. `filename` names the table in the error.
void encodeField(const FieldDef& f, char* p, const xbase::Value& v, const std::string& filename);

// Logical bytes that read as true.
inline bool logicalTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

}  // namespace store
