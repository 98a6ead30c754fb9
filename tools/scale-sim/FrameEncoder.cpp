/*
 * Builds weight frames. statusCharacter derives the status byte from the frame's sign position.
 * encodeFrame fills a blank frame with the start character, the status byte or "<", and the
 * zero-padded digits.
 */
#include "FrameEncoder.h"

#include <cstdlib>

namespace scalesim {

namespace {
// Outside StatusBit mode, bit position 7 is used, which is mask 0x02.
int signPosition(const scale::FrameFormat& fmt) { return fmt.minus == scale::SignMode::StatusBit ? fmt.signBit : 7; }
}  // namespace

unsigned char statusCharacter(std::int64_t weight, const scale::FrameFormat& fmt) {
    const int pos = signPosition(fmt);
    // Positions count from the most significant bit: 1 gives 0x80, 3 gives 0x20, 7 gives 0x02; any
    // position outside 1..8 gives no sign bit.
    const unsigned bit = pos >= 1 && pos <= 8 ? 1u << (8 - pos) : 0;
    // The base is 0x20, unless the sign bit is 0x20 itself; then it is 0x40, so that setting the
    // sign still changes the byte.
    unsigned char status = bit == 0x20 ? 0x40 : 0x20;
    // In LessThan mode a negative weight is marked by '<' at index 4, never by the status bit.
    if (weight < 0 && fmt.minus != scale::SignMode::LessThan) status |= static_cast<unsigned char>(bit);
    return status;
}

std::string encodeFrame(std::int64_t weight, const scale::FrameFormat& fmt, bool controlInField) {
    const int len = fmt.length();
    const int header = std::max(0, std::min(fmt.headerLen, len));
    std::string f(static_cast<size_t>(len), ' ');
    f[0] = static_cast<char>(fmt.start());
    // statusPos is 1-based; position 1 holds the start character, so it is never overwritten.
    if (fmt.statusPos >= 2 && fmt.statusPos <= header)
        f[static_cast<size_t>(fmt.statusPos - 1)] = static_cast<char>(statusCharacter(weight, fmt));
    if (fmt.minus == scale::SignMode::LessThan && header >= 5) f[4] = weight < 0 ? '<' : ' ';
    const int wl = len - header;
    if (wl > 0) {
        // Example with wl 6: weight -1234 gives "001234", and 1234567 gives "234567".
        std::string digits = std::to_string(weight < 0 ? -weight : weight);
        if (static_cast<int>(digits.size()) > wl) digits = digits.substr(digits.size() - static_cast<size_t>(wl));
        std::string field(static_cast<size_t>(wl) - digits.size(), '0');
        field += digits;
        // The middle character is replaced, e.g. index 3 of a 6-character field.
        if (controlInField) field[field.size() / 2] = '\r';
        f.replace(static_cast<size_t>(header), static_cast<size_t>(wl), field);
    }
    return f;
}

}  // namespace scalesim
