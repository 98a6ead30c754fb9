#pragma once
// The password scrambling pair. Each byte is changed on its own: XOR with the low 8 bits
// of the text's length, then rotated left by its position modulo 8 (DECRYPT undoes it),
// so the length of the text enters every byte. The result may hold any byte, 0
// included, and is stored in PASS_W as it is.
#include <string>
#include <string_view>

namespace core {

std::string ENCRYPT(std::string_view text);
std::string DECRYPT(std::string_view text);

}  // namespace core
