#pragma once
// One port's setting string ("Port#1".."Port#4" of [Comm], default
// "09600,E,7,1,002,005,005"): characters 2-11 are the line parameters handed to the
// port (the first baud digit is never passed, so "19200,..." passes "9200,E,7,1");
// characters 13-15, 17-19 and 21-23 are the start character, the header length and the
// weight length of the scale's frames.
#include <string>
#include <string_view>

namespace scale {

inline constexpr std::string_view kDefaultPortSetting = "09600,E,7,1,002,005,005";

struct PortSetting {
    std::string lineParams;  // characters 2 to 11
    int startChar = 2;       // code of the character that begins a frame
    int headerLen = 5;       // frame characters before the weight field, start included
    int weightLen = 5;       // characters at the end of the frame that carry the weight

    static PortSetting parse(std::string_view text);
};

// The system's text-to-number rule: leading blanks skipped, one optional sign touching
// the digits, digits with at most one decimal point; the rest is ignored; text that does
// not start with a number gives 0.
double textToNumber(std::string_view text);

// Characters [pos, pos+len) of a text counted from 1, as much of it as exists.
std::string_view substr1(std::string_view text, size_t pos, size_t len);

}  // namespace scale
