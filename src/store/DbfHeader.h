#pragma once
// The DBF header: the 32-byte table header and the 32-byte field descriptors that follow
// it, read from and written to bytes. Reading checks everything a damaged file could get
// wrong and reports it as a corruption error naming the file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct FieldDef {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N D L (M and F are read too)
    std::uint16_t len = 0;
    std::uint8_t dec = 0;
    std::uint32_t offset = 0;  // byte offset inside the record (the deletion flag is byte 0)
};

// A field as a schema writes it: name, type, width, decimals.
struct FieldDecl {
    std::string name;
    char type;
    int len;
    int dec = 0;
};

struct DbfHeader {
    std::array<std::uint8_t, 32> raw{};  // the first 32 bytes as read (kept when rewriting)
    std::uint8_t version = 0x03;
    std::uint32_t storedCount = 0;  // the count in the header; never trusted
    std::uint16_t headerLen = 0;    // offset of record 1
    std::uint16_t recordLen = 0;    // recomputed from the fields: 1 + sum of lengths
    std::vector<FieldDef> fields;
};

constexpr std::uint16_t kDbfHeaderMin = 32;

// Parses the header from the file's first bytes. `data` must hold at least the header
// length given in its first 32 bytes (callers read that much first). Throws
// EG_CORRUPTION naming `filename` when anything is wrong.
DbfHeader parseDbfHeader(const std::uint8_t* data, std::size_t size, const std::string& filename);

// The header length announced by the first 32 bytes (0 when fewer than 32 are given).
std::uint16_t announcedHeaderLen(const std::uint8_t* data, std::size_t size);

// Validates a schema and lays out its fields (offsets, D forced to 8, L to 1). Throws
// EG_CREATE for a bad name, type or width.
std::vector<FieldDef> layoutFields(const std::vector<FieldDecl>& decls, const std::string& filename);

// The whole header of a new table: 32 bytes, the descriptors, 0x0D and 0x00.
std::vector<std::uint8_t> buildDbfHeader(const std::vector<FieldDef>& fields, int year, int month, int day);

// Rewrites the 32-byte table header in `raw`: version, date, count, lengths; byte 28
// keeps only its production-index bit.
void updateHeader32(std::array<std::uint8_t, 32>& raw, std::uint8_t version, int year, int month, int day,
                    std::uint32_t count, std::uint16_t headerLen, std::uint16_t recordLen);

// Today's date as the header stores it (local time).
void todayYmd(int& y, int& m, int& d);

}  // namespace store
