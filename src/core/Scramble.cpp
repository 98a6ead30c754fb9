/*
 * ENCRYPT XORs each byte with the length byte and then rotates it left; DECRYPT rotates right and
 * then XORs, using the same length byte and per-position shift.
 */
#include "core/Scramble.h"

#include <cstdint>

namespace core {

namespace {

std::uint8_t rotl(std::uint8_t v, unsigned n) {
    n &= 7;
    return n ? static_cast<std::uint8_t>((v << n) | (v >> (8 - n))) : v;
}

std::uint8_t rotr(std::uint8_t v, unsigned n) {
    n &= 7;
    return n ? static_cast<std::uint8_t>((v >> n) | (v << (8 - n))) : v;
}

}  // namespace

std::string ENCRYPT(std::string_view text) {
    std::string out(text.size(), '\0');
    const auto b = static_cast<std::uint8_t>(text.size() & 0xFF);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto in = static_cast<std::uint8_t>(text[i]);
        out[i] = static_cast<char>(rotl(static_cast<std::uint8_t>(in ^ b), static_cast<unsigned>(i % 8)));
    }
    return out;
}

std::string DECRYPT(std::string_view text) {
    std::string out(text.size(), '\0');
    const auto b = static_cast<std::uint8_t>(text.size() & 0xFF);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto in = static_cast<std::uint8_t>(text[i]);
        // This inverts ENCRYPT only when the text length is the same, since the length sets b. For
        // a 6-byte text, byte 3 was XORed with 6 and then rotated left 3, so here it is rotated
        // right 3 and then XORed with 6.
        out[i] = static_cast<char>(rotr(in, static_cast<unsigned>(i % 8)) ^ b);
    }
    return out;
}

}  // namespace core
