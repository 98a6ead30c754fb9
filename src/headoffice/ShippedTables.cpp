/*
 * Turns records of the site's table files into head office rows. shippedTables builds the list of
 * shipped tables once, each with its schema and identity kind. A RowCodec is built per open file
 * and maps each schema field to that file's offset and length. It then gives a record's identity
 * bytes, a fingerprint of its fields, and a COPY line whose values appendValue renders by field
 * type. mix and finish make the 64-bit hashes used by both fingerprint and recordHash.
 */
#include "headoffice/ShippedTables.h"

#include <cctype>
#include <cstring>

#include "headoffice/Pq.h"
#include "store/FieldCodec.h"
#include "xbase/Cp874.h"

namespace headoffice {

namespace {

// A fingerprint that changes when any byte does: 8 bytes at a time, multiplied and
// rotated, with a final avalanche (the finaliser of splitmix64).
std::uint64_t mix(std::uint64_t h, const char* p, std::size_t n) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    // Full 8-byte words are read with memcpy, so the record bytes need no alignment.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kMul;
        h = (h << 29) | (h >> 35);
    }
    // The last 0 to 7 bytes go into a zero-filled word, and the low byte of the length is folded
    // into the top byte. As a result "ab" and "ab\0" differ: n=2 and n=3 xor in 2<<56 and 3<<56.
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    h = (h ^ tail ^ (static_cast<std::uint64_t>(n) << 56)) * kMul;
    return h;
}

std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return h;
}

// Parses the blank-trimmed field. With len 8 and dec 2, "  -12.50" gives "-12.50", "  007" gives
// "7", "****" leaves i short of the end and gives NULL, and "1234567" has 7 integer digits against
// room for 6 and gives NULL.
void appendNumber(std::string& out, const store::FieldDecl& f, const char* p) {
    std::size_t b = 0, e = static_cast<std::size_t>(f.len);
    while (b < e && p[b] == ' ') ++b;
    while (e > b && p[e - 1] == ' ') --e;
    std::string_view s(p + b, e - b);
    std::size_t i = 0;
    bool negative = false;
    // A '+' is accepted and leaves the value positive.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    while (i < s.size() && s[i] == ' ') ++i;  // "-  5", as some writers leave it
    std::size_t intStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    std::string_view intPart = s.substr(intStart, i - intStart);
    std::string_view frac;
    if (i < s.size() && s[i] == '.') {
        std::size_t f0 = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        frac = s.substr(f0, i - f0);
    }
    while (intPart.size() > 1 && intPart[0] == '0') intPart.remove_prefix(1);
    // A blank field reads as 0, as the program reads it.
    if (s.empty()) {
        out += '0';
        return;
    }
    // Unreadable (a field of '*' that did not hold its number) or more integer
    // digits than the column has room for: no value.
    if (i != s.size() || (intPart.empty() && frac.empty()) ||
        intPart.size() > static_cast<std::size_t>(f.len - f.dec)) {
        out += kCopyNull;
        return;
    }
    if (negative) out += '-';
    // A fraction without integer digits gets a leading zero: "-.5" gives "-0.5".
    out += intPart.empty() ? std::string_view("0") : intPart;
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
}

}  // namespace

const std::vector<ShippedTable>& shippedTables() {
    // The static local is built on first use, once, and the same vector is returned afterwards.
    // Its order is WData, Audit, then the six code tables.
    static const std::vector<ShippedTable> all = [] {
        std::vector<ShippedTable> t;
        auto add = [&t](const char* name, Identity id) {
            const store::TableSchema& s = store::schemaOf(name);
            t.push_back({&s, columnName(s.name), id});
        };
        add("WData", Identity::Weighing);
        add("Audit", Identity::WholeRecord);
        for (const char* code : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Replist"})
            add(code, Identity::Code);
        return t;
    }();
    return all;
}

// A field with len 10 and dec 2 gives numeric(10,2); 'C' and any other type letter give text.
std::string sqlType(const store::FieldDecl& f) {
    switch (f.type) {
        case 'N': return "numeric(" + std::to_string(f.len) + "," + std::to_string(f.dec) + ")";
        case 'D': return "date";
        case 'L': return "boolean";
        default: return "text";
    }
}

std::string columnName(std::string_view field) {
    std::string s(field);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string textValue(std::string_view bytes, bool trim) {
    while (trim && !bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.remove_suffix(1);
    // Pure ASCII without NUL bytes is returned unchanged, and only other text goes through the
    // code page conversion.
    bool plain = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') plain = false;
    if (plain) return std::string(bytes);
    std::string out;
    std::size_t from = 0;
    // i runs up to size inclusive so that the last piece is flushed. "A\0B" becomes cp874("A"),
    // then the U+F700 bytes, then cp874("B"). With trim on, trailing NULs were already removed, so
    // only interior ones reach here.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\0') continue;
        out += xbase::cp874ToUtf8(bytes.substr(from, i - from));
        if (i < bytes.size()) out += "\xEF\x9C\x80";  // U+F700
        from = i + 1;
    }
    return out;
}

RowCodec::RowCodec(const ShippedTable& table, const std::vector<store::FieldDef>& fileFields) : table_(table) {
    for (const store::FieldDecl& d : table.schema->fields) {
        int off = -1, len = 0;
        // A file field matches by case-insensitive name and equal type, and the last match wins. A
        // field of the same name but another type counts as absent, with offset -1 and length 0.
        for (const store::FieldDef& f : fileFields)
            if (columnName(f.name) == columnName(d.name) && f.type == d.type) {
                off = static_cast<int>(f.offset);
                len = f.len;
            }
        offsets_.push_back(off);
        lengths_.push_back(len);
    }
}

std::string RowCodec::identity(const char* record) const {
    // Gives a field's bytes cut or space-padded to the schema's width; a field missing from the
    // file gives that many spaces. An identity therefore keeps one width whatever the file's
    // layout.
    auto bytesOf = [&](std::string_view name) {
        const auto& fields = table_.schema->fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) {
                if (offsets_[i] < 0) return std::string(static_cast<std::size_t>(fields[i].len), ' ');
                const std::size_t want = static_cast<std::size_t>(fields[i].len);
                std::string s(record + offsets_[i], std::min(want, static_cast<std::size_t>(lengths_[i])));
                s.resize(want, ' ');
                return s;
            }
        return std::string();
    };
    switch (table_.identity) {
        case Identity::Weighing: return bytesOf("DAYIN") + bytesOf("TMIN") + bytesOf("TICKET1");
        case Identity::Code: return bytesOf("CODE");
        case Identity::WholeRecord: break;
    }
    std::string all;
    // The whole-record identity joins every schema field in schema order; the deletion mark is not
    // among them.
    for (const store::FieldDecl& d : table_.schema->fields) all += bytesOf(d.name);
    return all;
}

std::int64_t RowCodec::fingerprint(const char* record) const {
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        // An absent field still passes through mix with length 0, so whether a field is present
        // changes the hash.
        if (offsets_[i] < 0)
            h = mix(h, "", 0);
        else
            h = mix(h, record + offsets_[i], static_cast<std::size_t>(lengths_[i]));
    }
    // The hash is cast to signed so it round-trips through std::stoll when Shipper reloads it.
    return static_cast<std::int64_t>(finish(h));
}

void RowCodec::appendValue(std::string& out, const store::FieldDecl& f, const char* p) {
    switch (f.type) {
        case 'N': appendNumber(out, f, p); return;
        case 'D':
            // A date that parseDtos reads as 0 is stored as NULL; otherwise YYYYMMDD is rewritten
            // as YYYY-MM-DD.
            if (store::parseDtos(p) == 0) {
                out += kCopyNull;
            } else {
                out.append(p, 4);
                out += '-';
                out.append(p + 4, 2);
                out += '-';
                out.append(p + 6, 2);
            }
            return;
        case 'L':
            // logicalTrue decides truth, F, f, N and n mean false, and any other byte, a blank for
            // instance, gives NULL.
            if (store::logicalTrue(p[0]))
                out += 't';
            else if (p[0] == 'F' || p[0] == 'f' || p[0] == 'N' || p[0] == 'n')
                out += 'f';
            else
                out += kCopyNull;
            return;
        default: appendCopyText(out, textValue(std::string_view(p, static_cast<std::size_t>(f.len))));
    }
}

void RowCodec::appendRow(std::string& out, std::string_view site, std::string_view ident, int dup, std::int64_t fp,
                         const char* record) const {
    // The leading columns follow rowColumns' order: site, ident, dup, fp.
    appendCopyText(out, site);
    out += '\t';
    appendCopyText(out, ident);
    out += '\t';
    out += std::to_string(dup);
    out += '\t';
    out += std::to_string(fp);
    const auto& fields = table_.schema->fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += '\t';
        if (offsets_[i] < 0 || lengths_[i] != fields[i].len) {
            // Absent, or of another width in this file: read through a copy of the schema's width.
            if (offsets_[i] < 0) {
                out += kCopyNull;
                continue;
            }
            // The copy is padded with spaces or cut to the schema's width, so appendValue can
            // always read f.len bytes; a 5-byte field in the file gains three spaces for an 8-byte
            // schema field.
            std::string b(record + offsets_[i], static_cast<std::size_t>(lengths_[i]));
            b.resize(static_cast<std::size_t>(fields[i].len), ' ');
            appendValue(out, fields[i], b.data());
        } else {
            appendValue(out, fields[i], record + offsets_[i]);
        }
    }
    out += '\t';
    // The deleted column comes from the deletion mark in the record's first byte.
    out += record[0] == '*' ? 't' : 'f';
    out += '\n';
}

std::uint64_t recordHash(const char* record, std::size_t length) {
    // This hash uses its own seed and covers every byte of the record, deletion mark included,
    // unlike fingerprint.
    return finish(mix(0x13198A2E03707344ULL, record, length));
}

// This order must match appendRow's, since COPY assigns values to columns by position.
std::vector<std::string> rowColumns(const ShippedTable& table) {
    std::vector<std::string> c{"site", "ident", "dup", "fp"};
    for (const store::FieldDecl& f : table.schema->fields) c.push_back(columnName(f.name));
    c.push_back("deleted");
    return c;
}

}  // namespace headoffice
