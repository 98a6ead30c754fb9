// One record of a site table as one head office row: each field's SQL value, the
// identity that keys the row, and the fingerprint that tells a changed record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headoffice/Pq.h"
#include "headoffice/ShippedTables.h"
#include "store/DbfHeader.h"

namespace {

using headoffice::RowCodec;
using headoffice::ShippedTable;

// Scans shippedTables() in order for the first entry with this SQL name and throws
// std::out_of_range carrying the name when none matches, so a test that asks for an unshipped
// table stops with an exception.
const ShippedTable& shipped(const std::string& sqlName) {
    for (const ShippedTable& t : headoffice::shippedTables())
        if (t.sqlName == sqlName) return t;
    throw std::out_of_range(sqlName);
}

// Pads the stored bytes with spaces to the field's declared length, or cuts them to it, because
// appendValue reads exactly f.len bytes. For example, "ABC" in a 10-byte C field is passed as ABC
// followed by seven spaces.
std::string valueOf(const store::FieldDecl& f, std::string bytes) {
    bytes.resize(static_cast<std::size_t>(f.len), ' ');
    std::string out;
    RowCodec::appendValue(out, f, bytes.data());
    return out;
}

// One field declaration, the bytes as stored before padding to the field's length, and the text
// appendValue is expected to write.
struct ValueCase {
    store::FieldDecl field;
    std::string stored;
    std::string copied;  // the COPY text: "\\N" for NULL
};

TEST(HeadOfficeRow, FieldsBecomeTheirSqlValues) {
    const std::string thai = "\xca\xc7\xd1\xca\xb4\xd5";  // "สวัสดี" in code page 874
    // Character fields lose trailing spaces and trailing NULs but keep leading spaces. Tab and
    // backslash are escaped for COPY. A NUL inside the text does not end it. An empty numeric
    // field is 0 while an empty date is NULL. Junk, overflowing digits, stars and an impossible
    // date all become NULL. Logical T and y are true, F and N are false, and blank or anything
    // else is NULL.
    const std::vector<ValueCase> cases = {
        {{"NAME", 'C', 10}, "ABC", "ABC"},
        {{"NAME", 'C', 10}, "  lead", "  lead"},
        {{"NAME", 'C', 10}, thai, "สวัสดี"},
        {{"NAME", 'C', 10}, "a\tb\\c", "a\\tb\\\\c"},
        {{"NAME", 'C', 10}, std::string("AB\0\0", 4), "AB"},
        {{"NAME", 'C', 10},
         std::string("A\0B", 3),
         "A\xEF\x9C\x80"
         "B"},
        {{"NAME", 'C', 10}, "", ""},
        {{"W1", 'N', 6, 0}, "  1234", "1234"},
        {{"W1", 'N', 6, 0}, "", "0"},
        {{"W1", 'N', 6, 0}, "-    5", "-5"},
        {{"W1", 'N', 6, 0}, "000042", "42"},
        {{"W1", 'N', 6, 0}, "******", "\\N"},
        {{"PRICE", 'N', 12, 4}, "   12.5000", "12.5000"},
        {{"PRICE", 'N', 12, 4}, "    -0.0100", "-0.0100"},
        {{"RATE", 'N', 10, 3}, "1234567890", "\\N"},  // more integer digits than the column has
        {{"RATE", 'N', 10, 3}, "12x", "\\N"},
        {{"X", 'N', 3, 2}, ".50", "0.50"},
        {{"DAYIN", 'D', 8}, "20240305", "2024-03-05"},
        {{"DAYIN", 'D', 8}, "", "\\N"},
        {{"DAYIN", 'D', 8}, "20240231", "\\N"},
        {{"OK", 'L', 1}, "T", "t"},
        {{"OK", 'L', 1}, "y", "t"},
        {{"OK", 'L', 1}, "F", "f"},
        {{"OK", 'L', 1}, "N", "f"},
        {{"OK", 'L', 1}, " ", "\\N"},
        {{"OK", 'L', 1}, "?", "\\N"},
    };
    // The type and stored bytes go into the failure message, so a failing case can be told apart
    // from the others in the table.
    for (const ValueCase& c : cases) EXPECT_EQ(valueOf(c.field, c.stored), c.copied) << c.field.type << " " << c.stored;
}

// Numeric fields take their length and decimals as precision and scale, so N 12,4 becomes
// numeric(12,4). Dates, logicals and characters map to date, boolean and text.
TEST(HeadOfficeRow, SqlTypesFollowTheFields) {
    EXPECT_EQ(headoffice::sqlType({"W1", 'N', 6, 0}), "numeric(6,0)");
    EXPECT_EQ(headoffice::sqlType({"PRICE", 'N', 12, 4}), "numeric(12,4)");
    EXPECT_EQ(headoffice::sqlType({"DAYIN", 'D', 8}), "date");
    EXPECT_EQ(headoffice::sqlType({"OK", 'L', 1}), "boolean");
    EXPECT_EQ(headoffice::sqlType({"TRUCK", 'C', 20}), "text");
    std::vector<std::string> names;
    // The names are compared as a vector, so the order of shippedTables() is checked as well as
    // its members.
    for (const ShippedTable& t : headoffice::shippedTables()) names.push_back(t.sqlName);
    EXPECT_EQ(names, (std::vector<std::string>{"wdata", "audit", "company", "product", "cartype", "truckdt", "subcon",
                                               "replist"}))
        << "every shipped table, and never the users";
}

// A record of a table in a file laid out with `fields`: each named field set, the rest blank.
struct Record {
    // Laid out by store::layoutFields under the table name "t". Each FieldDef carries the offset
    // and length that set uses.
    std::vector<store::FieldDef> layout;
    std::string bytes;
    Record(const std::vector<store::FieldDecl>& fields) : layout(store::layoutFields(fields, "t")) {
        // Starts at 1 to leave byte 0 for the deletion mark, which the fingerprint test sets to
        // '*'. The record is that byte plus every field's length, all spaces at first.
        std::size_t len = 1;
        for (const auto& f : layout) len += f.len;
        bytes.assign(len, ' ');
    }
    // Writes the value into the named field, padded with spaces or cut to the field's length. A
    // name not in the layout changes nothing. It returns *this so calls can be chained.
    Record& set(const std::string& name, const std::string& value) {
        for (const auto& f : layout)
            if (f.name == name) {
                std::string v = value;
                v.resize(f.len, ' ');
                bytes.replace(f.offset, f.len, v);
            }
        return *this;
    }
};

TEST(HeadOfficeRow, IdentitiesAreTheLinkKeyTheCodeOrTheWholeRecord) {
    const ShippedTable& wdata = shipped("wdata");
    Record w(wdata.schema->fields);
    w.set("DAYIN", "20240305").set("TMIN", "08:15:00").set("TICKET1", "0000000042").set("TRUCK", "70-1234");
    // The wdata identity is the raw bytes of DAYIN, TMIN and TICKET1 joined in that order. TRUCK
    // is set but left out, so "20240305" + "08:15:00" + "0000000042" is the whole key.
    EXPECT_EQ(RowCodec(wdata, w.layout).identity(w.bytes.data()), "2024030508:15:000000000042");

    const ShippedTable& company = shipped("company");
    Record c(company.schema->fields);
    c.set("CODE", "C001").set("NAME", "x");
    // The company identity is CODE alone with its trailing spaces kept: "C001" padded to the
    // field's 10 bytes.
    EXPECT_EQ(RowCodec(company, c.layout).identity(c.bytes.data()), "C001      ");

    const ShippedTable& audit = shipped("audit");
    Record a(audit.schema->fields);
    a.set("DATE", "20240305").set("TIME", "08:15:00").set("DESCRIP", "EDIT");
    const std::string id = RowCodec(audit, a.layout).identity(a.bytes.data());
    // The audit identity covers every byte after the deletion mark, so its length is the record
    // length less one, and a change to NEWDATA alone gives another identity.
    EXPECT_EQ(id.size(), a.bytes.size() - 1) << "every field of the record";
    Record b = a;
    b.set("NEWDATA", "other");
    EXPECT_NE(RowCodec(audit, b.layout).identity(b.bytes.data()), id);
}

TEST(HeadOfficeRow, FingerprintSeesEveryFieldButNotTheDeletionMark) {
    const ShippedTable& wdata = shipped("wdata");
    Record w(wdata.schema->fields);
    w.set("DAYIN", "20240305").set("TMIN", "08:15:00").set("TICKET1", "0000000042").set("W1", " 12000");
    RowCodec codec(wdata, w.layout);
    const std::int64_t fp = codec.fingerprint(w.bytes.data());
    // Each byte after the mark is flipped to 'Z', or to 'Y' if it already is 'Z', so each copy
    // differs from the original in exactly that byte.
    for (std::size_t i = 1; i < w.bytes.size(); ++i) {
        Record changed = w;
        changed.bytes[i] = changed.bytes[i] == 'Z' ? 'Y' : 'Z';
        EXPECT_NE(codec.fingerprint(changed.bytes.data()), fp) << "byte " << i;
    }
    Record deleted = w;
    deleted.bytes[0] = '*';
    EXPECT_EQ(codec.fingerprint(deleted.bytes.data()), fp);
    std::string row;
    // The arguments are site, identity, dup 0 and the fingerprint. The deletion mark is left out
    // of the fingerprint but still reaches the row as its last column.
    codec.appendRow(row, "S1", "id", 0, fp, deleted.bytes.data());
    EXPECT_EQ(row.substr(row.size() - 3), "\tt\n") << "the mark ships as `deleted`";
}

TEST(HeadOfficeRow, AnotherWritersLayoutGivesTheSameRow) {
    // The same company record in a file whose fields stand in another order, one of them
    // missing and one unknown to us.
    const ShippedTable& company = shipped("company");
    Record ours(company.schema->fields);
    ours.set("CODE", "C001").set("NAME", "\xca\xc7\xd1\xca\xb4\xd5").set("REMARKS", "r");
    Record theirs({{"REMARKS", 'C', 60},
                   {"EXTRA", 'C', 5},
                   {"NAME", 'C', 60},
                   {"CODE", 'C', 10},
                   {"ADDR1", 'C', 60},
                   {"ADDR2", 'C', 60},
                   {"PLACE1", 'C', 60},
                   {"PLACE2", 'C', 60}});
    theirs.set("CODE", "C001").set("NAME", "\xca\xc7\xd1\xca\xb4\xd5").set("REMARKS", "r").set("EXTRA", "zz");
    // Each codec finds fields by name in its own layout, so field order, an extra field such as
    // EXTRA, and a field the file lacks do not change the row.
    RowCodec a(company, ours.layout), b(company, theirs.layout);
    std::string rowA, rowB;
    a.appendRow(rowA, "S1", "C001", 0, 7, ours.bytes.data());
    b.appendRow(rowB, "S1", "C001", 0, 7, theirs.bytes.data());
    // The row is site, identity, dup and fingerprint, then the shipped fields in the table's own
    // order with blanks as empty text, then the deleted flag f.
    EXPECT_EQ(rowA, "S1\tC001\t0\t7\tC001\tสวัสดี\t\t\t\t\tr\tf\n");
    EXPECT_EQ(rowB, "S1\tC001\t0\t7\tC001\tสวัสดี\t\t\t\t\tr\tf\n");
    EXPECT_EQ(b.identity(theirs.bytes.data()), a.identity(ours.bytes.data()));
}

}  // namespace
