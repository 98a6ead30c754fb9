#pragma once
// Weight frames as scale indicators send them: a start character, a header (which holds
// the status character), then the weight field. Cutting frames out of received bytes and
// decoding their signed weight.
#include <cstdint>
#include <string>
#include <string_view>

#include "scale/PortSetting.h"
#include "scale/ScaleSettings.h"

namespace scale {

// Weights are kept within +-(10^15 - 1) whatever a frame holds, so two scales added and
// every later calculation stay exact.
inline constexpr std::int64_t kMaxWeight = 999'999'999'999'999;

// How the sign of a weight is found, by the values of [Comm] Minus (CMINUS). The setting
// is compared by the system's non-exact rule (it begins with "2", with "3"); any other
// setting, the default "0" included, is StatusBit7.
enum class SignMode : int {
    StatusBit7 = 0,  // position 7 of the status character's bit text (its bit of value 2)
    LessThan = 2,    // "<" at frame position 5
    StatusBit = 3,   // position signBit of the status character's bit text
};
SignMode signMode(std::string_view minus);

// How the frames of one scale look and how their sign is found.
struct FrameFormat {
    int startChar = 2;  // code of the start character (taken modulo 256)
    int headerLen = 5;  // characters before the weight field, the start included
    int weightLen = 5;  // characters of the weight field, at the end of the frame
    int statusPos = 3;  // position of the status character, the start character is 1
    SignMode minus = SignMode::StatusBit7;
    int signBit = 7;  // position in the bit text of the status character for SignMode::StatusBit

    // Total length of a frame; at least 1 (a frame is never shorter than its start).
    int length() const;
    unsigned char start() const { return static_cast<unsigned char>(startChar & 0xFF); }

    static FrameFormat from(const PortSetting& port, std::string_view minus, int statusPos, int signBit);
};

// The bit text of n: 8 characters "0"/"1", the value 128 first; 255 and more give eight
// ones, values below 1 eight zeros.
std::string DEC2BIN(std::int64_t n);

// The number in a weight field: `previous` when any character has a code below 32;
// otherwise the characters among "+-1234567890" taken in order and read as a number (one
// sign touching the digits; what follows is ignored; nothing readable gives 0).
std::int64_t RDVAL(std::string_view field, std::int64_t previous);

// The signed weight of a complete frame (`frame.size() == fmt.length()`).
std::int64_t decodeFrame(std::string_view frame, const FrameFormat& fmt, std::int64_t previous);

// Collects bytes into one frame: a byte is kept when it is the start character or when a
// frame has begun; the frame is complete at the frame length.
class FrameCutter {
public:
    explicit FrameCutter(const FrameFormat& fmt) : fmt_(fmt) {}
    // Takes bytes until a frame is complete; returns how many of `data` it consumed
    // (`complete()` then tells whether a frame is ready).
    size_t feed(std::string_view data);
    bool complete() const { return frame_.size() >= static_cast<size_t>(fmt_.length()); }
    bool sawStart() const { return sawStart_; }
    const std::string& frame() const { return frame_; }
    void reset() {
        frame_.clear();
        sawStart_ = false;
    }

private:
    FrameFormat fmt_;
    std::string frame_;
    bool sawStart_ = false;
};

}  // namespace scale
