/*
 * Encodes and decodes the NTX on-disk format: the 1024-byte header page, either whole or as its
 * first 12 bytes (type, version, root and free-page pointer), and the key pages. A key page starts
 * with a 16-bit count, then a table of maxKeys+1 16-bit item offsets, then the items. Each item is
 * a 4-byte child page offset, a 4-byte record number and the key. Edits move only the offsets in
 * the table, so an item stays where it was written. check() vets a page read from disk before the
 * other page functions work on it.
 */
#include "store/NtxFormat.h"

#include <algorithm>
#include <cstdio>

#include "store/StoreError.h"

namespace store {

// Each entry costs a 2-byte offset plus an 8-byte item head plus the key, out of the 1022 bytes
// after the count, and one entry is kept for the right-hand child. An odd result above 2 drops by
// one so halfPage is exactly half: key size 20 gives 1022/30 = 34, minus 1 is 33, made 32.
int ntxMaxKeys(int keySize) {
    int m = 1022 / (keySize + 10) - 1;
    if (m > 2 && (m & 1)) --m;
    return m;
}

// A new index has version 0, its root on the first page after the header, and no free pages
// (nextFree 0).
NtxHeader makeNtxHeader(const std::string& keyExpr, int keySize, int keyDec, bool unique, bool descend) {
    NtxHeader h;
    h.type = NTX_DEFAULT;
    h.version = 0;
    h.root = kNtxPage;
    h.nextFree = 0;
    h.keySize = static_cast<std::uint16_t>(keySize);
    h.itemSize = static_cast<std::uint16_t>(keySize + 8);
    h.keyDec = static_cast<std::uint16_t>(keyDec);
    h.maxItem = static_cast<std::uint16_t>(ntxMaxKeys(keySize));
    h.halfPage = static_cast<std::uint16_t>(h.maxItem / 2);
    h.keyExpr = keyExpr;
    h.unique = unique;
    h.descend = descend;
    return h;
}

NtxHeader parseNtxHeader(const std::uint8_t* d, const std::string& filename) {
    NtxHeader h;
    h.type = ntxRd16(d);
    h.version = ntxRd16(d + 2);
    h.root = ntxRd32(d + 4);
    h.nextFree = ntxRd32(d + 8);
    h.itemSize = ntxRd16(d + 12);
    h.keySize = ntxRd16(d + 14);
    h.keyDec = ntxRd16(d + 16);
    h.maxItem = ntxRd16(d + 18);
    h.halfPage = ntxRd16(d + 20);
    // Any flag bit outside the known set is rejected; so is a file lacking the default flags,
    // except the one type value 0x0003.
    if (h.type & ~0x87FFu) throw corruption(filename, "unknown index type flags");
    if ((h.type & NTX_DEFAULT) != NTX_DEFAULT && h.type != 0x0003) throw corruption(filename, "not an NTX index");
    if (h.type & NTX_COMPOUND)
        throw tableError(xbase::EG_CORRUPTION, EDBF_UNSUPPORTED, "Compound index files are not supported", filename);
    if (h.type & (NTX_EXTLOCK | NTX_LARGEFILE))
        throw tableError(xbase::EG_CORRUPTION, EDBF_UNSUPPORTED, "Index uses a lock scheme this system does not use",
                         filename);
    if (d[22] < 0x20) throw corruption(filename, "empty key expression");
    if (h.keySize < 1 || h.keySize > kNtxMaxKey) throw corruption(filename, "bad key size");
    if (h.itemSize != h.keySize + 8) throw corruption(filename, "item size does not match the key");
    // The count, maxItem+1 offsets and maxItem+1 items must all fit in one page.
    if (h.maxItem < 2 || 2 + 2 * (h.maxItem + 1) + (h.maxItem + 1) * h.itemSize > kNtxPage)
        throw corruption(filename, "bad number of keys per page");
    if (h.root < kNtxPage || h.root % kNtxPage) throw corruption(filename, "bad root page");
    if (h.nextFree % kNtxPage) throw corruption(filename, "bad free page pointer");
    // A zero or too large halfPage is not fatal: it is recomputed as half of maxItem.
    if (h.halfPage == 0 || h.halfPage > h.maxItem) h.halfPage = static_cast<std::uint16_t>(h.maxItem / 2);
    // Reads a NUL-terminated string of at most n bytes; a field filled to all n bytes yields all
    // n.
    auto text = [](const std::uint8_t* p, std::size_t n) {
        std::size_t len = 0;
        while (len < n && p[len]) ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    };
    h.keyExpr = text(d + 22, 256);
    h.unique = d[278] != 0;
    h.descend = d[280] != 0;
    if (h.type & NTX_FOR) h.forExpr = text(d + 282, 256);
    if (d[538] >= 0x20) h.tagName = text(d + 538, 10);
    h.custom = d[550] != 0;
    return h;
}

// Writes only the 12 bytes that change as the tree changes. The type is rebuilt from whether a FOR
// expression exists, so other flag bits read from the file are not written back.
void writeNtxHeader12(const NtxHeader& h, std::uint8_t* out) {
    std::uint16_t type = h.forExpr.empty() ? NTX_DEFAULT : NTX_DEFAULT | NTX_FOR;
    ntxWr16(out, type);
    ntxWr16(out + 2, h.version);
    ntxWr32(out + 4, h.root);
    ntxWr32(out + 8, h.nextFree);
}

// The page is zeroed first, and each expression is cut to 255 bytes so its 256-byte field always
// ends in a NUL; the tag name may fill all 10 bytes, which parseNtxHeader reads back with its
// 10-byte limit.
void writeNtxHeader(const NtxHeader& h, std::uint8_t* out) {
    std::memset(out, 0, kNtxPage);
    writeNtxHeader12(h, out);
    ntxWr16(out + 12, h.itemSize);
    ntxWr16(out + 14, h.keySize);
    ntxWr16(out + 16, h.keyDec);
    ntxWr16(out + 18, h.maxItem);
    ntxWr16(out + 20, h.halfPage);
    std::memcpy(out + 22, h.keyExpr.data(), h.keyExpr.size() < 255 ? h.keyExpr.size() : 255);
    out[278] = h.unique ? 1 : 0;
    out[280] = h.descend ? 1 : 0;
    std::memcpy(out + 282, h.forExpr.data(), h.forExpr.size() < 255 ? h.forExpr.size() : 255);
    std::memcpy(out + 538, h.tagName.data(), h.tagName.size() < 10 ? h.tagName.size() : 10);
    out[550] = h.custom ? 1 : 0;
}

// Slot i gets base + i*itemSize, base being the end of the offset table. With key size 10:
// itemSize 18, maxKeys 50, base 104, slots 104, 122, 140 and so on.
void NtxPageLayout::init(std::uint8_t* p) const {
    std::memset(p, 0, kNtxPage);
    int base = 2 * (maxKeys + 2);
    for (int i = 0; i <= maxKeys; ++i) ntxWr16(p + 2 + 2 * i, static_cast<std::uint16_t>(base + i * itemSize));
}

// Needs n < maxKeys. Slots 0..n are in use (n keys plus the right-hand child at n), so slot n+1
// holds the first free item. Offsets i..n move up one, overwriting entry n+1, and that saved
// offset goes to i, so the table stays a permutation.
void NtxPageLayout::insertAt(std::uint8_t* p, int i, const std::uint8_t* k, std::uint32_t rec, std::uint32_t ch) const {
    int n = count(p);
    std::uint16_t free = slot(p, n + 1);
    std::memmove(p + 2 + 2 * (i + 1), p + 2 + 2 * i, static_cast<std::size_t>(2 * (n + 1 - i)));
    ntxWr16(p + 2 + 2 * i, free);
    std::uint8_t* it = p + free;
    ntxWr32(it, ch);
    ntxWr32(it + 4, rec);
    std::memcpy(it + 8, k, static_cast<std::size_t>(keySize));
    ntxWr16(p, static_cast<std::uint16_t>(n + 1));
}

// Item j goes to grid slot j+1. The right-hand entry at index n gets slot 0 (base), left zeroed by
// the memset. Later indexes take the remaining grid slots in order, so each grid offset is used
// once.
void NtxPageLayout::fill(std::uint8_t* p, const std::uint8_t* items, int n, std::size_t stride) const {
    std::memset(p, 0, kNtxPage);
    const int base = 2 * (maxKeys + 2);
    const std::size_t len = 8 + static_cast<std::size_t>(keySize);
    for (int j = 0; j < n; ++j) {
        int at = base + (j + 1) * itemSize;
        ntxWr16(p + 2 + 2 * j, static_cast<std::uint16_t>(at));
        std::memcpy(p + at, items + static_cast<std::size_t>(j) * stride, len);
    }
    ntxWr16(p + 2 + 2 * n, static_cast<std::uint16_t>(base));
    for (int j = n + 1; j <= maxKeys; ++j) ntxWr16(p + 2 + 2 * j, static_cast<std::uint16_t>(base + j * itemSize));
    ntxWr16(p, static_cast<std::uint16_t>(n));
}

// The right-hand entry at n moves down to n-1, as the new count requires. The removed item's
// offset becomes the free slot at n, and its child pointer goes with it.
void NtxPageLayout::removeAt(std::uint8_t* p, int i) const {
    int n = count(p);
    std::uint16_t gone = slot(p, i);
    std::memmove(p + 2 + 2 * i, p + 2 + 2 * (i + 1), static_cast<std::size_t>(2 * (n - i)));
    ntxWr16(p + 2 + 2 * n, gone);
    ntxWr16(p, static_cast<std::uint16_t>(n - 1));
}

// Returns an empty string for a good page, otherwise the reason. Grid test with base 104 and
// itemSize 18: offset 140 gives rel 36, which is slot 2, so a second offset 140 fails as a shared
// slot.
std::string NtxPageLayout::check(const std::uint8_t* p, std::uint64_t fileSize) const {
    int n = count(p);
    if (n > maxKeys) return "page holds more keys than allowed";
    int tableEnd = 2 + 2 * (maxKeys + 1);
    // Items must not overlap, or writing one would overwrite another. Pages written by
    // this system and the reference runtime keep items on fixed slots: check those with
    // a bitmap, anything else by sorting.
    const int base = 2 * (maxKeys + 2);
    std::uint64_t seen[2] = {0, 0};
    bool onSlots = true;
    for (int i = 0; i <= maxKeys; ++i) {
        int off = slot(p, i);
        if (off < tableEnd || off + itemSize > kNtxPage) return "item offset outside the page";
        int rel = off - base;
        if (onSlots && rel >= 0 && rel % itemSize == 0 && rel / itemSize <= maxKeys && rel / itemSize < 128) {
            int k = rel / itemSize;
            std::uint64_t bit = 1ULL << (k & 63);
            if (seen[k >> 6] & bit) return "two items share one slot";
            seen[k >> 6] |= bit;
        } else {
            onSlots = false;
        }
    }
    // Any off-grid offset is checked by sorting: neighbours must be at least itemSize apart.
    if (!onSlots) {
        int offs[kNtxPage / 8];
        for (int i = 0; i <= maxKeys; ++i) offs[i] = slot(p, i);
        std::sort(offs, offs + maxKeys + 1);
        for (int i = 1; i <= maxKeys; ++i)
            if (offs[i] - offs[i - 1] < itemSize) return "items overlap";
    }
    // The first child decides leaf or branch. All n+1 children must then agree, each nonzero one
    // must be page-aligned and inside the file, and each of the n keys must carry a record number.
    bool isLeaf = child(p, 0) == 0;
    for (int i = 0; i <= n; ++i) {
        std::uint32_t c = child(p, i);
        if ((c == 0) != isLeaf) return "page mixes leaf and branch items";
        if (c && (c % kNtxPage || c >= fileSize)) return "child pointer outside the file";
        if (i < n && recno(p, i) == 0) return "key without a record number";
    }
    return {};
}

}  // namespace store
