/*
 * Raises font heights that are too small and gives the last ticket slot the tallest of the three
 * ticket heights. Sizes compare by absolute value, so a height that is kept also keeps its sign.
 */
#include "core/FontCheck.h"

#include <cmath>

#include "xbase/Numbers.h"

namespace core {

namespace {

double magnitude(const std::string& h) { return std::fabs(xbase::textToNumber(h)); }

}  // namespace

std::array<std::string, 6> checkFontHeights(std::array<std::string, 6> h) {
    for (int i = 0; i < 3; ++i)
        if (magnitude(h[i]) < 16) h[i] = "-16";
    for (int i = 3; i < 6; ++i)
        if (magnitude(h[i]) < 30) h[i] = "-30";
    // Strict comparisons keep the later slot on a tie: with slots 4 to 6 at "-30", "40" and "-35",
    // slot 6 takes "40" as written.
    std::string tallest = h[5];
    if (magnitude(h[4]) > magnitude(tallest)) tallest = h[4];
    if (magnitude(h[3]) > magnitude(tallest)) tallest = h[3];
    h[5] = tallest;
    return h;
}

void CHKFONT(xbase::Runtime& rt) {
    std::array<std::string, 6> h;
    for (int i = 0; i < 6; ++i) {
        const xbase::Value& v = rt.get("CHEIGHT" + std::to_string(i + 1));
        h[i] = v.textOrEmpty();
    }
    h = checkFontHeights(std::move(h));
    for (int i = 0; i < 6; ++i) rt.set("CHEIGHT" + std::to_string(i + 1), xbase::Value::text(h[i]));
}

}  // namespace core
