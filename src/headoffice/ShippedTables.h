#pragma once
// The site tables a head office receives, and how one record of them becomes one row
// there: its identity, its fingerprint and its column values in COPY's text format.
//
// A row is keyed by the site, the record's identity and `dup`, the place of the record
// among the site's records of the same identity in record order (0 for the first), so
// that two records of one identity (two audit records alike to the byte, written in one
// second) are two rows, and a record is never shipped twice. The identities:
//   weighings   DTOS(DAYIN)+TMIN+TICKET1, the link's identity of a transaction
//   code tables CODE
//   audit       the whole record (an audit record is never changed, only added)
// The user table is never shipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/DbfHeader.h"
#include "store/Schemas.h"

namespace headoffice {

enum class Identity { Weighing, Code, WholeRecord };

struct ShippedTable {
    const store::TableSchema* schema;
    std::string sqlName;  // "wdata": the table's name in lower case
    Identity identity;
};

// wdata, audit, company, product, cartype, truckdt, subcon, replist.
const std::vector<ShippedTable>& shippedTables();

// The SQL type of a field: C text, N numeric(len,dec), D date, L boolean.
std::string sqlType(const store::FieldDecl& f);
// A field's column name: its name in lower case.
std::string columnName(std::string_view field);

// A text field's bytes as the head office keeps them: trailing blanks (and the NUL bytes
// some writers pad with) removed, code page 874 converted to UTF-8. A NUL inside the text,
// which a server text cannot hold, becomes U+F700 as the undefined bytes do. Without
// `trim` every byte is kept (an identity: two records of different bytes stay apart).
std::string textValue(std::string_view bytes, bool trim = true);

// One table file's records as rows: the schema's fields found in the file's layout by
// name (a field the file lacks is NULL).
class RowCodec {
public:
    RowCodec(const ShippedTable& table, const std::vector<store::FieldDef>& fileFields);

    // The record's identity bytes (code page 874, as stored).
    std::string identity(const char* record) const;
    // A 64-bit fingerprint of the record's fields (the deletion mark apart).
    std::int64_t fingerprint(const char* record) const;
    // Appends one COPY line: site, ident (as textValue(identity, false) gives it), dup, fp,
    // the fields, deleted.
    void appendRow(std::string& out, std::string_view site, std::string_view ident, int dup, std::int64_t fp,
                   const char* record) const;
    // The value of one field as COPY text (kCopyNull for NULL), appended to `out`.
    static void appendValue(std::string& out, const store::FieldDecl& decl, const char* bytes);

private:
    const ShippedTable& table_;
    std::vector<int> offsets_;  // per schema field: its offset in the record, -1 when absent
    std::vector<int> lengths_;
};

// A 64-bit hash of a record's bytes as they are (the deletion mark included): a record
// read again with the same hash is the record as it was.
std::uint64_t recordHash(const char* record, std::size_t length);

// The columns of a head office table in order: site, ident, dup, fp, the fields, deleted
// (shipped_at, set by the server, follows).
std::vector<std::string> rowColumns(const ShippedTable& table);

}  // namespace headoffice
