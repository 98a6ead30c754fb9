#pragma once
// Small pictures for the tests: a 24-bit BMP file and its DIB, built byte by byte.
#include <cstdint>
#include <string>

namespace tickettest {

inline void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A packed DIB (BITMAPINFOHEADER and bits), 24 bits, all pixels of one colour.
inline std::string makeDib(int w, int h, unsigned char r = 0, unsigned char g = 0, unsigned char b = 0) {
    std::string d;
    put32(d, 40);
    put32(d, static_cast<std::uint32_t>(w));
    put32(d, static_cast<std::uint32_t>(h));
    put16(d, 1);
    put16(d, 24);
    put32(d, 0);
    int stride = (w * 3 + 3) / 4 * 4;
    put32(d, static_cast<std::uint32_t>(stride * h));
    put32(d, 7874);  // 200 dpi
    put32(d, 7874);
    put32(d, 0);
    put32(d, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            d += static_cast<char>(b);
            d += static_cast<char>(g);
            d += static_cast<char>(r);
        }
        d.append(static_cast<size_t>(stride - w * 3), '\0');
    }
    return d;
}

inline std::string makeBmp(int w, int h, unsigned char r = 0, unsigned char g = 0, unsigned char b = 0) {
    std::string dib = makeDib(w, h, r, g, b);
    std::string f = "BM";
    put32(f, static_cast<std::uint32_t>(14 + dib.size()));
    put32(f, 0);
    put32(f, 14 + 40);
    return f + dib;
}

}  // namespace tickettest
