#pragma once
// Numbers as the reference runtime keeps and shows them: the default widths, STR's
// formatting with its digit-string rounding, ROUND and INT with their correction of binary
// artefacts, VAL with its width rules, and the system's text-to-number rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/Value.h"

namespace xbase {

// Width of an integer result: 10, or 20 below -999,999,999 or above 9,999,999,999.
int defaultIntWidth(std::int64_t n);
// Width of a double result: 10, or 20 outside -999,999,999 .. 9,999,999,999 (and for
// infinity and NaN, which always show as asterisks).
int defaultDoubleWidth(double d);

// A double with the given decimals and the default width for its value.
Value makeDouble(double d, int decimals);
// A number with 0 decimals kept as an integer when it is a whole number that fits 64
// bits (INT, ROUND and VAL results), otherwise as a double.
Value makeWhole(double d, int width);

// STR(n, width, dec): the number right-aligned in exactly `width` characters with `dec`
// decimals (dec <= 0: none), or `width` asterisks when it does not fit. Doubles are shown
// from their exact decimal digits, at most 16 significant ones, rounded half up on the
// digit string (a tail of 4999.. that only binary noise made counts as 5).
void appendNumber(std::string& out, const Value& n, int width, int dec);
std::string formatNumber(const Value& n, int width, int dec);
// The digit-string formatting of a double without the integer-arithmetic shortcut that
// appendNumber takes for ordinary values; both must give the same text (tests compare).
void appendDoubleGeneral(std::string& out, double d, int width, int dec);
// STR(n): the value's own width and decimals.
void appendNumberDefault(std::string& out, const Value& n);
std::string formatNumberDefault(const Value& n);
// The text of a number with the FIXED setting: doubles with `decimals` decimals, integers
// wider by 2 + 2 * decimals. Used where no explicit format is given (TRANSFORM with an
// empty picture, PAD*, HB_VALTOSTR).
std::string formatNumberFixed(const Value& n, int decimals);

// ROUND(x, n): half away from zero, after the runtime's correction of representation
// errors (ROUND(2.675, 2) is 2.68).
double roundHalfAway(double x, int decimals);
// INT(x) for a double: toward zero, with the same correction (INT(0.29 * 100) is 29).
double truncCorrected(double x);

// VAL(text) with its result width and decimals.
Value valOfText(std::string_view text);
// The system's text-to-number rule: leading blanks skipped, an optional sign, digits with
// an optional decimal point; the rest is ignored; no number gives 0.
double textToNumber(std::string_view text);

}  // namespace xbase
