#pragma once
// Settings of the weighing screen that list digits: "1379" names items 1, 3, 7 and 9
// (fields that may be edited, checks that apply, and so on).
#include <string_view>

namespace weighing {

inline bool hasDigit(std::string_view digits, int d) {
    return digits.find(static_cast<char>('0' + d)) != std::string_view::npos;
}

}  // namespace weighing
