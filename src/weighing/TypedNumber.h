#pragma once
// A number typed into an entry field of the weighing screen, read as the field's display
// picture allows: digits, a leading minus, a decimal point, and thousands separators only
// where the picture itself draws them ("31,000", never "7,5"); no more places before and
// after the point than the picture (and the stored field) has. Blanks around the number
// are ignored; an empty text is 0. Anything else ("31 000", "3l000", "1e3", "abc") is not
// a number, so nothing is read from it rather than the digits it happens to begin with.
#include <optional>
#include <string_view>

#include "store/DbfHeader.h"
#include "xbase/Value.h"

namespace weighing {

std::optional<xbase::Value> typedNumber(std::string_view typed, std::string_view picture, const store::FieldDef& field);

}  // namespace weighing
