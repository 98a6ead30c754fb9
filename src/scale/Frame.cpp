/*
 * Turns raw scale bytes into signed weights. FrameCutter gathers bytes from the start character up
 * to the frame length set by FrameFormat. decodeFrame then reads the number from the frame's tail
 * through fieldNumber. It takes the sign from a '<' at position 5 or from one bit of the status
 * character, as spelled out by DEC2BIN.
 */
#include "scale/Frame.h"

#include <algorithm>
#include <optional>

namespace scale {

SignMode signMode(std::string_view minus) {
    if (textEquals(minus, "2")) return SignMode::LessThan;
    if (textEquals(minus, "3")) return SignMode::StatusBit;
    return SignMode::StatusBit7;
}

// Negative lengths count as 0: header 5 and weight 5 give 10, and both 0 give 1.
int FrameFormat::length() const { return std::max(1, std::max(0, headerLen) + std::max(0, weightLen)); }

FrameFormat FrameFormat::from(const PortSetting& port, std::string_view minus, int statusPos, int signBit) {
    FrameFormat f;
    f.startChar = port.startChar;
    f.headerLen = port.headerLen;
    f.weightLen = port.weightLen;
    f.minus = signMode(minus);
    f.statusPos = statusPos;
    f.signBit = signBit;
    return f;
}

std::string DEC2BIN(std::int64_t n) {
    std::string bits;
    bits.reserve(8);
    for (int i = 1; i <= 8; ++i) {
        // Subtracts powers from 128 downward; for example, 130 gives 10000010.
        std::int64_t p = std::int64_t{1} << (8 - i);
        if (n >= p) {
            bits += '1';
            n -= p;
        } else {
            bits += '0';
        }
    }
    return bits;
}

namespace {
// The number of a weight field, or nullopt when it holds a control character.
std::optional<std::int64_t> fieldNumber(std::string_view field) {
    std::string kept;
    for (char c : field) {
        if (static_cast<unsigned char>(c) < 32) return std::nullopt;
        if (std::string_view("+-1234567890").find(c) != std::string_view::npos) kept += c;
    }
    size_t i = 0;
    bool negative = false;
    // Only a sign at the very start of the kept text counts, and reading stops at the next
    // non-digit, so 12-34 gives 12; each step is clamped to kMaxWeight.
    if (i < kept.size() && (kept[i] == '+' || kept[i] == '-')) negative = kept[i++] == '-';
    std::int64_t v = 0;
    for (; i < kept.size() && kept[i] >= '0' && kept[i] <= '9'; ++i) v = std::min(kMaxWeight, v * 10 + (kept[i] - '0'));
    return negative ? -v : v;
}
}  // namespace

std::int64_t RDVAL(std::string_view field, std::int64_t previous) { return fieldNumber(field).value_or(previous); }

std::int64_t decodeFrame(std::string_view frame, const FrameFormat& fmt, std::int64_t previous) {
    const size_t wl = static_cast<size_t>(std::max(0, fmt.weightLen));
    // The weight field is the last weightLen bytes, or the whole frame when it is shorter.
    std::optional<std::int64_t> number = fieldNumber(frame.substr(frame.size() - std::min(wl, frame.size())));
    // A control character in the field repeats the previous weight as it stands: the
    // status character of a damaged frame must not turn its sign over.
    if (!number) return previous;

    bool negative;
    if (fmt.minus == SignMode::LessThan) {
        negative = frame.size() >= 5 && frame[4] == '<';
    } else {
        int status = 0;
        // A status position outside the frame leaves status 0, whose bit text is all zeros, so the
        // weight is positive.
        if (fmt.statusPos >= 1 && static_cast<size_t>(fmt.statusPos) <= frame.size())
            status = static_cast<unsigned char>(frame[fmt.statusPos - 1]);
        std::string bits = DEC2BIN(status);
        int pos = fmt.minus == SignMode::StatusBit ? fmt.signBit : 7;
        // For example, status byte 34 gives 00100010; position 7 is 1, so StatusBit7 makes the
        // weight negative.
        negative = pos >= 1 && pos <= 8 && bits[pos - 1] == '1';
    }
    return negative ? -*number : *number;
}

size_t FrameCutter::feed(std::string_view data) {
    const size_t len = static_cast<size_t>(fmt_.length());
    size_t i = 0;
    // Bytes before the start character are dropped, and a later start byte inside a frame is kept
    // as data. Stopping at the frame length leaves the rest of data for the caller to feed after
    // reset.
    while (i < data.size() && frame_.size() < len) {
        unsigned char c = static_cast<unsigned char>(data[i++]);
        if (c == fmt_.start()) sawStart_ = true;
        if (!frame_.empty() || c == fmt_.start()) frame_ += static_cast<char>(c);
    }
    return i;
}

}  // namespace scale
