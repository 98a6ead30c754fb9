#pragma once
// TRANSFORM(value, picture): text, numbers, dates and logicals shaped by a picture of the
// reference runtime. A picture is "@" + function letters, then after a blank or a TAB a
// template; without "@" it is all template.
//
// Functions: ! upper case; R template literals are inserted (texts); Z blank when zero
// (always for texts, dates, logicals); B left-justify; C " CR" after positive numbers;
// X " DB" after negative ones, shown without sign; ( negatives in parentheses in the first
// column; ) parentheses next to the number; E European (numbers swap . and ,; dates day
// first); D the date format as template; L or 0 pad numbers with zeros; S<n> cut the result
// to n characters.
// Number templates: 9 # $ * take digits ($ and * also fill leading blanks), . the decimal
// point, , a thousands separator shown only after a digit; anything else is a literal.
// Text templates: ! (upper case) 9 # A N X L Y (T/t/Y/y become Y, anything else N) take a
// character each; anything else is a literal that replaces a character unless @R.
#include <optional>
#include <string>
#include <string_view>

#include "xbase/Value.h"

namespace xbase {

class Settings;

// The value shaped by the picture; an empty picture is the default conversion (numbers as
// STR() shows them, or by the FIXED setting; dates as DTOC(); logicals as T/F). The value
// must not be NIL.
std::string transform(const Value& v, std::string_view picture, const Settings& s);

// The decimals a number shows through the picture: the digit places after its template's
// point; none when the template has no digit places (the number keeps its own decimals).
std::optional<int> pictureDecimals(std::string_view picture);

}  // namespace xbase
