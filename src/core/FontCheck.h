#pragma once
// CHKFONT: keeps the report and ticket font heights within bounds. Report fonts (slots
// 1 to 3) are at least 16 high, ticket fonts (4 to 6) at least 30, and ticket font 3
// takes the tallest of the three ticket heights. Heights are texts (CHEIGHT1..CHEIGHT6);
// a negative height asks for the character height, a positive one for the cell height.
#include <array>
#include <string>

#include "xbase/Runtime.h"

namespace core {

// The heights of slots 1..6 (index 0 is slot 1), checked.
std::array<std::string, 6> checkFontHeights(std::array<std::string, 6> heights);

// Applies the check to the working variables CHEIGHT1..CHEIGHT6.
void CHKFONT(xbase::Runtime& rt);

}  // namespace core
