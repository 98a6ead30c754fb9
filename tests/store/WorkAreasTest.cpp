/*
 * Tests the work-area registry and the table-copy helpers on tables created from stored schemas in
 * a temporary folder. The first test opens tables in numbered areas, finds them by alias or number
 * regardless of case, and reads fields through a FieldCache. It also checks that closing an area
 * raises the generation and makes cached reads fail. The copy tests filter records with
 * predicates, append across differing layouts by field name, and copy a file byte for byte. They
 * also read a copy's raw header count and end-of-file marker.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "store/Schemas.h"
#include "store/TableCopy.h"
#include "store/WorkAreas.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {
// Reads the whole file into a string, for byte comparisons and for reading the raw header.
std::string bytesOf(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
}  // namespace

TEST(WorkAreas, AliasesSelectionAndFieldReads) {
    TempDir dir;
    createTable(*findSchema("Company"), dir.path());
    createTable(*findSchema("Product"), dir.path());
    WorkAreas areas;
    areas.select(3);
    Table& co = areas.use(dir / "company", OpenMode{false, false});
    ASSERT_TRUE(co.append());
    co.put("CODE", Value::text("C1"));
    areas.select(0);
    // After select(0) the selected area is 1, where Product is then opened under the explicit
    // alias Prod.
    EXPECT_EQ(areas.selected(), 1);
    Table& pr = areas.use(dir / "PRODUCT", OpenMode{false, false}, "Prod");
    ASSERT_TRUE(pr.append());
    pr.put("RATE", Value::number(1.5, 3));

    // Lookups ignore case: the file-name alias finds area 3 and the given alias finds area 1.
    EXPECT_EQ(areas.areaOf("company"), 3);
    EXPECT_EQ(areas.areaOf("PROD"), 1);
    EXPECT_TRUE(areas.select("Company"));
    EXPECT_EQ(areas.selected(), 3);
    // A string of digits selects by area number.
    EXPECT_TRUE(areas.select("1"));
    EXPECT_FALSE(areas.select("NOSUCH"));

    xbase::FieldCache cache;
    Value v;
    ASSERT_TRUE(areas.readField("company", "code", cache, v));
    EXPECT_EQ(v.str().substr(0, 2), "C1");
    co.put("CODE", Value::text("C2"));
    // The value put after the first read is what the second read returns through the same cache.
    ASSERT_TRUE(areas.readField("COMPANY", "CODE", cache, v));  // through the cache
    EXPECT_EQ(v.str().substr(0, 2), "C2");
    xbase::FieldCache bare;
    ASSERT_TRUE(areas.readField("", "rate", bare, v));  // the selected area (Prod)
    EXPECT_DOUBLE_EQ(v.num(), 1.5);
    xbase::FieldCache c2, c3;
    // Each failing lookup gets its own fresh cache: the field is not in Prod, or the alias is
    // unknown.
    EXPECT_FALSE(areas.readField("", "code2", c2, v));
    EXPECT_FALSE(areas.readField("nosuch", "code", c3, v));

    int prev = 0;
    // Switches to the named area and saves the previous one in prev for restoreArea to put back.
    ASSERT_TRUE(areas.selectForEval("company", prev));
    EXPECT_EQ(areas.selected(), 3);
    areas.restoreArea(prev);
    EXPECT_EQ(areas.selected(), 1);

    // Another area cannot take an alias in use; closing frees it and resets caches.
    areas.select(0);
    EXPECT_THROW(areas.use(dir / "company", OpenMode{true, false}), xbase::Error);
    std::uint64_t g = areas.generation();
    areas.close(3);
    EXPECT_GT(areas.generation(), g);
    // After the close, the cache filled earlier no longer yields a read.
    EXPECT_FALSE(areas.readField("company", "code", cache, v));
    areas.select(3);
    // An area with no table open makes current() throw.
    EXPECT_THROW(areas.current(), xbase::Error);
}

TEST(TableCopy, CopyAppendAndFileCopy) {
    TempDir dir;
    createTable(*findSchema("Company"), dir.path());
    auto co = Table::open(dir / "company", OpenMode{false, false});
    for (const char* c : {"A", "B", "C"}) {
        ASSERT_TRUE(co->append());
        co->put("CODE", Value::text(c));
        co->put("NAME", Value::text(std::string("NAME ") + c));
    }
    co->goTo(2);
    // Record 2 (B) is marked deleted before the copies.
    co->deleteRecord();
    co->flush();
    // Chosen records, deletion marks included.
    EXPECT_EQ(copyRecords(*co, dir / "copy", [](Table& t) { return t.raw(0)[0] != 'C'; }), 2u);
    auto cp = Table::open(dir / "copy", OpenMode{false, false});
    EXPECT_EQ(cp->fields().size(), co->fields().size());
    EXPECT_EQ(cp->recCount(), 2u);
    cp->goTo(2);
    EXPECT_TRUE(cp->deleted());
    EXPECT_EQ(cp->get("NAME").str().substr(0, 6), "NAME B");
    cp->close();

    // Appended by field name into a narrower table with another layout.
    DbfFile::create(dir / "narrow.dbf", {{"NAME", 'C', 4}, {"CODE", 'C', 10}, {"OTHER", 'N', 3}});
    co->close();
    auto nw = Table::open(dir / "narrow", OpenMode{false, false});
    // All three records are appended, and the deleted one keeps its mark.
    EXPECT_EQ(appendFrom(*nw, dir / "company"), 3u);
    nw->goTo(3);
    EXPECT_EQ(nw->get("NAME").str(), "NAME");
    EXPECT_EQ(nw->get("CODE").str(), "C         ");
    nw->goTo(2);
    EXPECT_TRUE(nw->deleted());
    nw->close();

    copyFile(dir / "Company.dbf", dir / "backup.dbf");
    EXPECT_EQ(bytesOf(dir / "Company.dbf"), bytesOf(dir / "backup.dbf"));
}

// The copy of chosen records in record order, read in large pieces: over more records than
// one piece and than one batch of the new file's writes, the chosen ones in their order,
// and a header whose count is the file's.
TEST(TableCopy, RecordBytesCopiedInRecordOrderWithTheirCount) {
    TempDir dir;
    createTable(*findSchema("Company"), dir.path());
    auto co = Table::open(dir / "company", OpenMode{false, false});
    const int total = 7000;
    for (int i = 1; i <= total; ++i) {
        ASSERT_TRUE(co->append());
        co->put("CODE", Value::text(std::to_string(i)));
        if (i % 7 == 0) co->deleteRecord();
    }
    co->flush();
    // Byte offset of CODE within a raw record.
    const std::size_t code = co->fields()[static_cast<std::size_t>(co->fieldIndex("CODE"))].offset;
    std::vector<std::string> chosen;
    const std::uint32_t n = copyRecordBytes(*co, dir / "copy.dbf", [&](const char* rec) {
        // A leading '*' marks a deleted record; only undeleted codes divisible by 3 are kept.
        if (rec[0] == '*' || std::atoi(rec + code) % 3 != 0) return false;
        chosen.emplace_back(rec + code, 10);
        return true;
    });
    ASSERT_EQ(n, chosen.size());
    // 7000 / 3 = 2333 multiples of 3, less 7000 / 21 = 333 that are also multiples of 7 and
    // deleted, gives 2000.
    EXPECT_EQ(n, static_cast<std::uint32_t>(total / 3 - total / 21));

    const std::string bytes = bytesOf(dir / "copy.dbf");
    auto count = [&] {
        std::uint32_t c = 0;
        // The record count is a little-endian 32-bit value in bytes 4 to 7, built from the high
        // byte down.
        for (int b = 3; b >= 0; --b) c = c << 8 | static_cast<unsigned char>(bytes[4 + b]);
        return c;
    };
    EXPECT_EQ(count(), n);
    // Header, n records and one trailing byte, the 0x1A end marker.
    EXPECT_EQ(bytes.size(), co->dbf().headerLen() + std::size_t(n) * co->dbf().recordLen() + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    auto cp = Table::open(dir / "copy", OpenMode{false, true});
    std::vector<std::string> got;
    // Walks the copy in record order to compare with the order in which the predicate chose
    // records.
    for (cp->goTop(); !cp->eof(); cp->skip()) got.emplace_back(cp->raw(cp->fieldIndex("CODE")));
    EXPECT_EQ(got, chosen);
}
