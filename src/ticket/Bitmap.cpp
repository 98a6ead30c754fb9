/*
 * Reads the header of a device-independent bitmap to get its pixel size, its palette length and,
 * when uncompressed, the size of its pixel rows. bmpSize applies this to the part of a BMP file
 * after its 14-byte file header. dibToBmp puts a file header in front of a packed DIB. Both check
 * the lengths the header declares against the bytes actually present before trusting them.
 */
#include "ticket/Bitmap.h"

#include <cstdint>
#include <cstdlib>

namespace ticket {

namespace {

std::uint32_t u16(std::string_view b, size_t at) {
    // Little-endian reads with no bounds check. Callers make sure enough bytes are present: d has
    // at least 12 bytes, and 40 for the longer headers.
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t u32(std::string_view b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
std::int32_t i32(std::string_view b, size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

constexpr int kMaxSide = 32767;

struct DibInfo {
    BitmapSize size;
    size_t headerSize = 0;
    size_t paletteBytes = 0;      // colour table and bit masks after the header
    std::uint64_t bitsBytes = 0;  // 0 when compressed (size not known from the header)
};

std::optional<DibInfo> readDib(std::string_view d) {
    if (d.size() < 12) return std::nullopt;
    DibInfo info;
    info.headerSize = u32(d, 0);
    int bitCount = 0;
    std::uint32_t compression = 0, colorsUsed = 0;
    std::int64_t w = 0, h = 0;
    if (info.headerSize == 12) {  // BITMAPCOREHEADER
        w = u16(d, 4);
        h = u16(d, 6);
        bitCount = static_cast<int>(u16(d, 10));
        // A core header's colour table holds 3-byte entries, 2^bitCount of them. For example, 8
        // bits gives 3 << 8 = 768 bytes.
        if (bitCount <= 8) info.paletteBytes = size_t(3) << bitCount;
    } else if (info.headerSize >= 40 && info.headerSize <= 124 && d.size() >= 40) {
        w = i32(d, 4);
        // Height is stored signed. Taking its magnitude lets bottom-up and top-down bitmaps pass
        // the same size checks.
        h = std::llabs(static_cast<std::int64_t>(i32(d, 8)));  // negative: top-down
        bitCount = static_cast<int>(u16(d, 14));
        compression = u32(d, 16);
        colorsUsed = u32(d, 32);
        if (colorsUsed > 256) return std::nullopt;
        // An explicit colour count wins. Otherwise depths up to 8 bits have 2^bitCount entries of
        // 4 bytes each, and deeper bitmaps have no table, so 8 bits gives 1024 bytes.
        size_t colours = colorsUsed ? colorsUsed : bitCount <= 8 ? size_t(1) << bitCount : 0;
        info.paletteBytes = colours * 4;
        // Only the 40-byte header keeps its three colour masks after itself. The longer headers
        // hold the masks inside the header.
        if (info.headerSize == 40 && compression == 3) info.paletteBytes += 12;  // BI_BITFIELDS masks
    } else {
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    info.size = {static_cast<int>(w), static_cast<int>(h)};
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes. For example, a width of 10 at 24 bits gives (240 + 31) / 32
        // * 4 = 32 bytes per row, and a height of 5 makes 160 bytes.
        std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bitCount + 31) / 32) * 4;
        info.bitsBytes = stride * static_cast<std::uint64_t>(h);
    }
    return info;
}

}  // namespace

std::optional<BitmapSize> bmpSize(std::string_view file) {
    // The 14-byte file header and the smallest (12-byte) DIB header must both be there, starting
    // with the "BM" signature.
    if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    auto info = readDib(file.substr(14));
    if (!info) return std::nullopt;
    std::uint64_t offset = u32(file, 10);
    // The pixel data's offset, stored at byte 10, must lie past both headers and inside the file.
    if (offset < 14 + info->headerSize || offset > file.size()) return std::nullopt;
    if (info->bitsBytes && file.size() - offset < info->bitsBytes) return std::nullopt;
    return info->size;
}

std::optional<std::string> dibToBmp(std::string_view dib) {
    auto info = readDib(dib);
    if (!info) return std::nullopt;
    // Example: a 40-byte header with 8-bit colour and no colour count gives 14 + 40 + 1024 = 1078.
    std::uint64_t offset = 14 + info->headerSize + info->paletteBytes;
    if (14 + dib.size() < offset) return std::nullopt;
    if (info->bitsBytes && 14 + dib.size() - offset < info->bitsBytes) return std::nullopt;
    std::uint64_t total = 14 + dib.size();
    // The file header's size field is 32 bits, so a larger file cannot be described and is
    // refused.
    if (total > 0xFFFFFFFFu) return std::nullopt;
    std::string out;
    out.reserve(static_cast<size_t>(total));
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out += "BM";
    put32(static_cast<std::uint32_t>(total));
    put32(0);
    put32(static_cast<std::uint32_t>(offset));
    out.append(dib);
    return out;
}

}  // namespace ticket
