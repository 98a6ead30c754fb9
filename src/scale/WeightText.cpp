#include "scale/WeightText.h"

namespace scale {

std::string weightText(std::int64_t weight) {
    const bool negative = weight < 0;
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(weight) : static_cast<std::uint64_t>(weight);
    // Six digit places and a comma; a minus sign needs a free column left of the digits.
    std::string body;
    if (mag > 999'999 || (negative && mag > 99'999)) {
        body = "*******";
    } else {
        std::string digits = std::to_string(mag);
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) body += ',';
            body += digits[i];
        }
        if (negative) body = "-" + body;
    }
    return body + " Kg.";
}

}  // namespace scale
