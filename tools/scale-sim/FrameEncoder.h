#pragma once
// Building weight frames as an indicator sends them, for a given frame layout: the start
// character, a header of blanks that holds the status character (its sign bit set for a
// negative weight) or the "<" sign, and the weight digits, zero-padded, at the end.
#include <cstdint>
#include <string>

#include "scale/Frame.h"

namespace scalesim {

// The status character of a weight: 0x20 (0x40 when the sign bit is that bit), with the
// sign bit set when the weight is negative.
unsigned char statusCharacter(std::int64_t weight, const scale::FrameFormat& fmt);

// One frame; `controlInField` puts a carriage return into the weight field (a damaged
// frame). Digits that do not fit the field are cut from the left.
std::string encodeFrame(std::int64_t weight, const scale::FrameFormat& fmt, bool controlInField = false);

}  // namespace scalesim
