// Pictures of the edit fields come from the site (TRUCK.INI's price picture) and the text
// from the operator: any picture, field layout and typed text must give a verdict, never
// a crash; an accepted text never exceeds the field's places, and its value always fits
// the field it is written to.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/PictureRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const char type = "CNDL"[data[0] % 4];
    const int width = data[1] % 40;  // 0 included: a field of no width is made 1
    const int dec = data[2] % 20;
    const std::size_t split = std::min<std::size_t>(data[3] % 32, size - 4);
    const std::string picture(reinterpret_cast<const char*>(data) + 4, split);
    const std::string typed(reinterpret_cast<const char*>(data) + 4 + split, size - 4 - split);

    ui::PictureRules p(picture, type, width, dec);
    auto r = p.accept(typed);
    if (r && static_cast<int>(r->size()) > p.maxChars()) std::abort();
    xbase::Value v = p.value(r ? *r : typed);
    p.display(v);
    p.editText(v);
    if (r && p.numeric()) {
        // What was accepted fits the field: no more integer digits than it stores.
        const int w = std::max(1, width), d = std::max(0, dec);
        const int intPlaces = d > 0 ? w - d - 1 : w;
        const double limit = std::pow(10.0, intPlaces);
        if (intPlaces > 0 && (v.num() >= limit || v.num() <= -limit)) std::abort();
    }
    return 0;
}
