#pragma once
// Windows bitmaps as tickets use them: the size of a BMP file, and a packed
// device-independent bitmap (as metafiles hold them) made into BMP file bytes.
#include <optional>
#include <string>
#include <string_view>

namespace ticket {

struct BitmapSize {
    int width = 0;
    int height = 0;
};

// The pixel size of a BMP file; nullopt when the bytes are no bitmap this system can draw
// (a header too short, a size of 0 or above 32,767 pixels).
std::optional<BitmapSize> bmpSize(std::string_view file);

// A packed DIB (header, colour table, bits) as the bytes of a BMP file; nullopt when its
// header makes no sense or the bits are missing.
std::optional<std::string> dibToBmp(std::string_view dib);

}  // namespace ticket
