/*
 * Converts between the bytes of a DBF header and the DbfHeader and FieldDef structures.
 * parseDbfHeader checks an existing file's table header and field descriptors and lays out each
 * field's offset. layoutFields validates a schema for a new table, and buildDbfHeader writes that
 * layout out, filling its first 32 bytes through updateHeader32. Every integer in the header is
 * little-endian and goes through the rd/wr helpers. todayYmd supplies the date stamped into
 * rewritten headers, cached per thread until the next local hour.
 */
#include "store/DbfHeader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "store/StoreError.h"

namespace store {

namespace {

// Little-endian readers and writers for the header's 16- and 32-bit fields; `p` must point at 2 or
// 4 usable bytes.
std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t rd32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void wr16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void wr32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The version bytes accepted on open; any other first byte makes parseDbfHeader throw a corruption
// error.
bool knownVersion(std::uint8_t v) {
    switch (v) {
        case 0x03:
        case 0x07:
        case 0x83:
        case 0x87:
        case 0xE5:
        case 0xF5:
        case 0x30:
        case 0x31:
        case 0x32: return true;
        default: return false;
    }
}

// A name for a new table's field: 1 to 10 letters, digits or underscores, not starting with a
// digit.
bool validName(const std::string& n) {
    if (n.empty() || n.size() > 10) return false;
    if (!std::isalpha(static_cast<unsigned char>(n[0])) && n[0] != '_') return false;
    for (char c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace

// Lets a caller learn how many bytes to read before calling parseDbfHeader, which needs the whole
// header in `data`.
std::uint16_t announcedHeaderLen(const std::uint8_t* data, std::size_t size) { return size < 32 ? 0 : rd16(data + 8); }

DbfHeader parseDbfHeader(const std::uint8_t* data, std::size_t size, const std::string& filename) {
    if (size < 32) throw corruption(filename, "file shorter than a table header");
    DbfHeader h;
    std::memcpy(h.raw.data(), data, 32);
    h.version = data[0];
    if (!knownVersion(h.version)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "unknown table version byte 0x%02X", h.version);
        throw corruption(filename, buf);
    }
    h.storedCount = rd32(data + 4);
    h.headerLen = rd16(data + 8);
    // Room for at least the 32-byte table header, one descriptor and the end mark: 65 bytes.
    if (h.headerLen < 32 + 32 + 1) throw corruption(filename, "header length too small");
    if (size < h.headerLen) throw corruption(filename, "file shorter than its header");

    // Only bounds the scan: the loop normally stops earlier at the 0x0D end mark.
    std::size_t slots = (h.headerLen - 32) / 32;
    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < slots; ++i) {
        const std::uint8_t* d = data + 32 + 32 * i;
        if (d[0] == 0x0D) break;
        FieldDef f;
        char name[11];
        std::memcpy(name, d, 10);
        // The string stops at the first NUL in the 10 name bytes; trailing spaces are trimmed two
        // lines below.
        name[10] = 0;  // at most 10 characters are used
        f.name = name;
        for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        f.type = static_cast<char>(std::toupper(d[11]));
        f.len = d[16];
        f.dec = d[17];
        switch (f.type) {
            case 'C':
                // Character widths are 16 bits from bytes 16 and 17, so the decimals byte is the
                // high byte: 0x2C then 0x01 gives 300.
                f.len = static_cast<std::uint16_t>(d[16] | (d[17] << 8));
                f.dec = 0;
                break;
            case 'N':
            case 'F':
                if (f.len == 0 || f.len > 20 || f.dec >= f.len)
                    throw corruption(filename, "bad numeric field " + f.name);
                break;
            case 'D':
                // Only 8-byte text dates are read; a 3- or 4-byte date throws, and any other width
                // is forced to 8.
                if (f.len == 3 || f.len == 4)
                    throw tableError(xbase::EG_CORRUPTION, EDBF_UNSUPPORTED, "Binary date field not supported",
                                     filename);
                f.len = 8;
                f.dec = 0;
                break;
            case 'L':
                f.len = 1;
                f.dec = 0;
                break;
            // Memo fields are taken as 10 bytes whatever width the descriptor gives.
            case 'M':
                f.len = 10;
                f.dec = 0;
                break;
            default: {
                char buf[80];
                std::snprintf(buf, sizeof buf, "unsupported field type 0x%02X in field %s",
                              static_cast<unsigned char>(d[11]), f.name.c_str());
                throw corruption(filename, buf);
            }
        }
        if (f.name.empty()) throw corruption(filename, "field without a name");
        if (f.len == 0) throw corruption(filename, "field " + f.name + " of length 0");
        // Offsets start at 1 because record byte 0 is the deletion flag; `offset` is 32-bit so the
        // 65535 check catches a too-long record before it reaches the 16-bit recordLen.
        f.offset = offset;
        offset += f.len;
        if (offset > 65535) throw corruption(filename, "record longer than 65535 bytes");
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) throw corruption(filename, "table without fields");
    const std::size_t end = 32 + 32 * h.fields.size();  // where the end mark 0x0D stands
    // The header length must leave room for every descriptor read plus the end mark.
    if (end >= h.headerLen) throw corruption(filename, "field descriptors run past the header length");
    // Records begin right after the end mark (and a 0x00 the driver writes after it, or
    // the 263-byte back link of the VFP versions): a header length that says otherwise
    // would put every record, and every write, in the wrong place.
    const bool vfp = h.version >= 0x30 && h.version <= 0x32;
    // With three fields in a non-VFP table, end = 128 and first = 129, so headerLen must be 129 or
    // 130; buildDbfHeader writes 130.
    const std::size_t first = end + 1 + (vfp ? 263 : 0);
    if (h.headerLen != first && h.headerLen != first + 1)
        throw corruption(filename, "header length " + std::to_string(h.headerLen) + " does not match its " +
                                       std::to_string(h.fields.size()) + " field descriptors (" +
                                       std::to_string(first + 1) + ")");
    // Counts the deletion flag and every field; the 65535 check above keeps this cast exact.
    h.recordLen = static_cast<std::uint16_t>(offset);
    return h;
}

std::vector<FieldDef> layoutFields(const std::vector<FieldDecl>& decls, const std::string& filename) {
    auto bad = [&](const std::string& what) {
        return tableError(xbase::EG_CREATE, EDBF_CREATE_DBF, "Create error (" + what + ")", filename);
    };
    if (decls.empty()) throw bad("no fields");
    if (decls.size() > 2046) throw bad("too many fields");
    std::vector<FieldDef> out;
    std::uint32_t offset = 1;
    for (const FieldDecl& s : decls) {
        FieldDef f;
        f.name = s.name;
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!validName(f.name)) throw bad("bad field name '" + s.name + "'");
        for (const FieldDef& o : out)
            if (o.name == f.name) throw bad("duplicate field " + f.name);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(s.type)));
        switch (f.type) {
            case 'C':
                if (s.len < 1 || s.len > 65535) throw bad("bad width for " + f.name);
                f.len = static_cast<std::uint16_t>(s.len);
                break;
            case 'N':
                // Decimals above 0 need room for a digit and the point: width 5 allows up to 3
                // decimals, width 2 allows none.
                if (s.len < 1 || s.len > 20 || s.dec < 0 || (s.dec > 0 && s.dec > s.len - 2))
                    throw bad("bad width for " + f.name);
                f.len = static_cast<std::uint16_t>(s.len);
                f.dec = static_cast<std::uint8_t>(s.dec);
                break;
            // Date and logical widths are fixed whatever the declaration says; M and F fields can
            // be read but not created.
            case 'D': f.len = 8; break;
            case 'L': f.len = 1; break;
            default: throw bad("unsupported type for " + f.name);
        }
        f.offset = offset;
        offset += f.len;
        if (offset > 65535) throw bad("record longer than 65535 bytes");
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<std::uint8_t> buildDbfHeader(const std::vector<FieldDef>& fields, int year, int month, int day) {
    // The header, one descriptor per field, the 0x0D end mark and a 0x00; the zero fill leaves
    // names NUL-padded with byte 10 zero.
    std::size_t headerLen = 32 + 32 * fields.size() + 2;
    std::vector<std::uint8_t> h(headerLen, 0);
    std::uint32_t recordLen = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        std::uint8_t* d = h.data() + 32 + 32 * i;
        std::memcpy(d, f.name.data(), f.name.size() < 10 ? f.name.size() : 10);
        d[11] = static_cast<std::uint8_t>(f.type);
        // The width is split low/high across bytes 16 and 17, as parseDbfHeader reads it back.
        if (f.type == 'C') {
            d[16] = static_cast<std::uint8_t>(f.len & 0xFF);
            d[17] = static_cast<std::uint8_t>(f.len >> 8);
        } else {
            d[16] = static_cast<std::uint8_t>(f.len);
            d[17] = f.dec;
        }
        recordLen += f.len;
    }
    h[headerLen - 2] = 0x0D;
    h[headerLen - 1] = 0x00;
    std::array<std::uint8_t, 32> raw{};
    // A new table gets version 0x03 and count 0; `raw` starts zeroed, so byte 28 stays 0.
    updateHeader32(raw, 0x03, year, month, day, 0, static_cast<std::uint16_t>(headerLen),
                   static_cast<std::uint16_t>(recordLen));
    std::memcpy(h.data(), raw.data(), 32);
    return h;
}

void updateHeader32(std::array<std::uint8_t, 32>& raw, std::uint8_t version, int year, int month, int day,
                    std::uint32_t count, std::uint16_t headerLen, std::uint16_t recordLen) {
    // Versions 0x07/0x87 are written back as 0x03/0x83.
    if (version == 0x07) version = 0x03;
    if (version == 0x87) version = 0x83;
    raw[0] = version;
    // The year is kept in one byte as years since 1900.
    raw[1] = static_cast<std::uint8_t>(year - 1900);
    raw[2] = static_cast<std::uint8_t>(month);
    raw[3] = static_cast<std::uint8_t>(day);
    wr32(raw.data() + 4, count);
    wr16(raw.data() + 8, headerLen);
    wr16(raw.data() + 10, recordLen);
    // Only bit 0 of byte 28 survives; every other bit is cleared on each rewrite.
    raw[28] &= 0x01;
}

void todayYmd(int& y, int& m, int& d) {
    // Every shared append stamps the header with today's date, and converting the clock
    // to local time each time costs more than the rest of the header write. The local
    // date can only change at the turn of a local hour (midnight, or a clock change,
    // which also falls on the hour), so the answer is kept until then.
    struct Today {
        // No time satisfies 1 <= t < 0, so the first call on each thread always converts.
        std::time_t from = 1, until = 0;  // the answer holds for from <= t < until
        int y = 0, m = 0, d = 0;
    };
    // thread_local gives each thread its own cached answer, so no locking is needed.
    thread_local Today c;
    std::time_t t = std::time(nullptr);
    if (t < c.from || t >= c.until) {
        std::tm tm{};
        localtime_r(&t, &tm);
        c.y = tm.tm_year + 1900;
        c.m = tm.tm_mon + 1;
        c.d = tm.tm_mday;
        c.from = t;
        // Seconds to the next hour: at 14:59:30 that is 3600 - 3570 = 30, at the hour itself a
        // full 3600; a leap second (tm_sec 60) counts as 59.
        c.until = t + (3600 - (tm.tm_min * 60 + std::min(tm.tm_sec, 59)) % 3600);
    }
    y = c.y;
    m = c.m;
    d = c.d;
}

}  // namespace store
