#pragma once
// The NTX index file format: a 1024-byte header followed by 1024-byte B-tree pages whose
// pointers are byte offsets into the file. A page holds a key count, a table of item
// offsets (only this table gives the order; inserts and deletes permute it) and item
// slots of child pointer, record number and key. Parsing validates everything a damaged
// file could get wrong so that no later access leaves the page.
#include <cstdint>
#include <cstring>
#include <string>

namespace store {

constexpr int kNtxPage = 1024;
constexpr int kNtxMaxKey = 256;

// Type flags of the header.
enum NtxFlag : std::uint16_t {
    NTX_FOR = 0x0001,
    NTX_DEFAULT = 0x0006,
    NTX_PARTIAL = 0x0008,
    NTX_EXTLOCK = 0x0010,
    NTX_CUSTOM = 0x0020,
    NTX_CHGONLY = 0x0040,
    NTX_TEMPLATE = 0x0080,
    NTX_SORTRECNO = 0x0100,
    NTX_LARGEFILE = 0x0200,
    NTX_MULTIKEY = 0x0400,
    NTX_COMPOUND = 0x8000,
};

struct NtxHeader {
    std::uint16_t type = NTX_DEFAULT;
    std::uint16_t version = 0;
    std::uint32_t root = 0;
    std::uint32_t nextFree = 0;
    std::uint16_t itemSize = 0;
    std::uint16_t keySize = 0;
    std::uint16_t keyDec = 0;
    std::uint16_t maxItem = 0;
    std::uint16_t halfPage = 0;
    std::string keyExpr;
    bool unique = false;
    bool descend = false;
    std::string forExpr;
    std::string tagName;
    bool custom = false;
};

// Keys per page when an index is created: floor(1022 / (key + 10)) - 1, made even when
// odd and above 2.
int ntxMaxKeys(int keySize);

// A fresh header for a key of this size.
NtxHeader makeNtxHeader(const std::string& keyExpr, int keySize, int keyDec, bool unique, bool descend);

// Reads and checks the 1024-byte header. Throws EG_CORRUPTION naming `filename`.
NtxHeader parseNtxHeader(const std::uint8_t* d, const std::string& filename);
// The whole 1024-byte header.
void writeNtxHeader(const NtxHeader& h, std::uint8_t* out);
// The first 12 bytes only (type, version, root, next free page), as ordinary updates write.
void writeNtxHeader12(const NtxHeader& h, std::uint8_t* out);

inline std::uint16_t ntxRd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t ntxRd32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void ntxWr16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void ntxWr32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Access to one page's bytes through its offset table.
struct NtxPageLayout {
    int maxKeys = 0;
    int keySize = 0;
    int itemSize = 0;

    static int count(const std::uint8_t* p) { return ntxRd16(p); }
    std::uint16_t slot(const std::uint8_t* p, int i) const { return ntxRd16(p + 2 + 2 * i); }
    const std::uint8_t* item(const std::uint8_t* p, int i) const { return p + slot(p, i); }
    std::uint8_t* item(std::uint8_t* p, int i) const { return p + slot(p, i); }
    std::uint32_t child(const std::uint8_t* p, int i) const { return ntxRd32(item(p, i)); }
    std::uint32_t recno(const std::uint8_t* p, int i) const { return ntxRd32(item(p, i) + 4); }
    const std::uint8_t* key(const std::uint8_t* p, int i) const { return item(p, i) + 8; }
    bool leaf(const std::uint8_t* p) const { return child(p, 0) == 0; }

    void setChild(std::uint8_t* p, int i, std::uint32_t c) const { ntxWr32(item(p, i), c); }
    void setEntry(std::uint8_t* p, int i, const std::uint8_t* key, std::uint32_t recno) const {
        std::uint8_t* it = item(p, i);
        ntxWr32(it + 4, recno);
        std::memcpy(it + 8, key, static_cast<std::size_t>(keySize));
    }

    // An empty page: no keys, offsets in slot order, every item zero.
    void init(std::uint8_t* p) const;
    // Inserts key/recno at position i with `child` as the subtree before it; the page
    // must hold fewer than maxKeys keys.
    void insertAt(std::uint8_t* p, int i, const std::uint8_t* key, std::uint32_t recno, std::uint32_t child) const;
    // Adds a key after the last one of a page that has only ever been appended to (its
    // offsets still in slot order), so key i sits in slot i as a fresh build writes it.
    void appendKey(std::uint8_t* p, const std::uint8_t* key, std::uint32_t recno, std::uint32_t child) const {
        int n = count(p);
        std::uint8_t* it = p + slot(p, n);
        ntxWr32(it, child);
        ntxWr32(it + 4, recno);
        std::memcpy(it + 8, key, static_cast<std::size_t>(keySize));
        ntxWr16(p, static_cast<std::uint16_t>(n + 1));
    }
    // Makes the page hold n packed items (child, record number, key; `stride` bytes
    // apart) laid out byte for byte as init() and n insertAt() calls at the end leave
    // it: key j in slot j + 1 and slot 0 after the last key.
    void fill(std::uint8_t* p, const std::uint8_t* items, int n, std::size_t stride) const;
    // Removes key i together with the child pointer before it.
    void removeAt(std::uint8_t* p, int i) const;

    // Checks a page read from the file: the count, every offset inside the page and
    // distinct, child pointers all zero or all page offsets below fileSize, record
    // numbers non-zero. Returns an empty string when sound, else what is wrong.
    std::string check(const std::uint8_t* p, std::uint64_t fileSize) const;
};

}  // namespace store
