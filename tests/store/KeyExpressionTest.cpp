#include <gtest/gtest.h>

#include <vector>

#include "TempDir.h"
#include "store/FieldCodec.h"
#include "store/IndexCheck.h"
#include "store/KeyExpression.h"
#include "store/RuntimeKeyCompiler.h"
#include "store/Table.h"
#include "xbase/Error.h"
#include "xbase/Runtime.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

std::vector<FieldDecl> fields() {
    return {{"STAT", 'C', 1}, {"TRUCK", 'C', 8},    {"DAYIN", 'D', 8}, {"TMIN", 'C', 8},
            {"W1", 'N', 6},   {"PRICE", 'N', 8, 2}, {"OK", 'L', 1},    {"NAME", 'C', 6}};
}

// One record's bytes with these field values.
std::string record(const std::vector<FieldDef>& defs, const std::vector<std::string>& values) {
    std::string r(1, ' ');
    for (std::size_t i = 0; i < defs.size(); ++i) {
        std::string v = i < values.size() ? values[i] : "";
        v.resize(defs[i].len, ' ');
        r += v;
    }
    return r;
}

}  // namespace

TEST(KeyExpression, SimpleFormsReadStraightFromTheRecord) {
    std::vector<FieldDef> defs = layoutFields(fields(), "t.dbf");
    std::string rec = record(defs, {"2", "90-7810", "20220101", "10:15:32", "   -12", "    2.50", "T", "abcXyz"});
    struct Case {
        const char* text;
        char type;
        int len;
        std::string bytes;
    } cases[] = {
        {"stat+truck", 'C', 9, "290-7810 "},
        {" STAT + wdata->TRUCK ", 'C', 9, "290-7810 "},
        {"dtos(dayin)+tmin", 'C', 16, "2022010110:15:32"},
        {"DTOS(WDATA->DAYIN)+WDATA->TMIN+STAT", 'C', 17, "2022010110:15:322"},
        {"upper(name)", 'C', 6, "ABCXYZ"},
        {"str(w1)", 'C', 6, "   -12"},
        {"STR(PRICE,10,3)+STAT", 'C', 11, "     2.5002"},
        {"field->truck", 'C', 8, "90-7810 "},
        {"w1", 'N', 6, std::string(",,,,+") + '\x2A'},  // -12: sign folded so it sorts first
        {"price", 'N', 8, "00002.50"},
        {"dayin", 'D', 8, "20220101"},
        {"ok", 'L', 1, "T"},
    };
    for (const Case& c : cases) {
        auto k = compileSimpleKey(c.text, defs, "WDATA");
        ASSERT_TRUE(k) << c.text;
        EXPECT_EQ(k->type(), c.type) << c.text;
        EXPECT_EQ(k->length(), c.len) << c.text;
        std::string out(static_cast<std::size_t>(k->length()), '?');
        k->build(RecordView{nullptr, rec.data(), 1}, reinterpret_cast<std::uint8_t*>(out.data()));
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    // Blank and invalid dates are eight blanks, in a key as in DTOS().
    std::string blank = record(defs, {"2", "X", "2022133 "});
    auto k = compileSimpleKey("dtos(dayin)", defs, "");
    std::string out(8, '?');
    k->build(RecordView{nullptr, blank.data(), 1}, reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_EQ(out, "        ");
    // Anything else needs the expression language.
    for (const char* other : {"trim(truck)", "stat+w1", "dtos(truck)", "left(truck,3)", "company->code", "stat+",
                              "nosuch", "w1+w1", "str(stat)", ""})
        EXPECT_FALSE(compileSimpleKey(other, defs, "WDATA")) << other;
}

TEST(KeyExpression, NumericKeysSortLikeTheirNumbers) {
    std::vector<double> values = {-1000.5, -12, -0.25, 0, 0.25, 7, 12, 999.99};
    std::string prev;
    for (double v : values) {
        std::uint8_t k[8];
        numberKey(v, false, 0, 8, 2, k);
        std::string s(reinterpret_cast<char*>(k), 8);
        if (!prev.empty()) {
            EXPECT_LT(prev, s) << v;
        }
        prev = s;
    }
    std::uint8_t k[5];
    numberKey(0, true, -5, 5, 0, k);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(k), 5), std::string(",,,,") + '\x27');
    numberKey(0, true, 123456, 5, 0, k);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(k), 5), "*****");
}

TEST(KeyExpression, OtherExpressionsGoThroughTheExpressionLanguage) {
    TempDir dir;
    DbfFile::create(dir / "t.dbf", fields());
    auto t = Table::open(dir / "t", OpenMode{false, false}, "WDATA");
    // Without the expression language such a key is a clear error.
    try {
        t->createIndex(dir / "x", "LEFT(TRUCK,2)");
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_NE(std::string(e.what()).find("not supported: LEFT(TRUCK,2)"), std::string::npos);
    }
    xbase::Runtime rt;
    RuntimeKeyCompiler general(rt);
    struct Row {
        const char* truck;
        int w1;
    } rows[] = {{"bb-1", 5}, {"AA-2", -3}, {"aa-1", 40}, {"CC-9", 0}};
    for (const Row& r : rows) {
        ASSERT_TRUE(t->append());
        t->put("TRUCK", Value::text(r.truck));
        t->put("W1", Value::integer(r.w1));
    }
    t->createIndex(dir / "up", "UPPER(LEFT(TRUCK,2))+STR(W1*2,5)", &general);
    EXPECT_EQ(t->index(1).header().keySize, 7);
    std::vector<std::uint32_t> order;
    for (t->goTop(); !t->eof(); t->skip()) order.push_back(t->recno());
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 1, 4}));
    EXPECT_TRUE(t->seek(Value::text("AA   80")));
    EXPECT_EQ(t->recno(), 3u);
    // The key follows changes made to the record.
    t->goTo(4);
    t->put("TRUCK", Value::text("a"));
    t->flush();
    t->goTop();
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_TRUE(checkIndex(*t, 1).ok);

    // A numeric expression gives a numeric key.
    t->createIndex(dir / "num", "W1-100", &general);
    EXPECT_EQ(t->index(2).header().keySize, 10);
    EXPECT_TRUE(t->seek(Value::integer(-95)));
    EXPECT_EQ(t->recno(), 1u);
    t->close();

    // An index of such a key opens with the same compiler, and not without it.
    auto u = Table::open(dir / "t", OpenMode{true, true}, "WDATA");
    EXPECT_THROW(u->addIndex(dir / "up"), xbase::Error);
    u->addIndex(dir / "up", &general);
    EXPECT_TRUE(checkIndex(*u, 1).ok);
    EXPECT_THROW(u->createIndex(dir / "bad", "TRUCK+", &general), xbase::Error);
}

// An index whose key names its table's fields through the table's file name or usual
// alias ("wdata->dayin"), as sites have them from before, reads the table's own record
// when the table is open under any other alias, in both compilers; any other alias is
// still another table.
TEST(KeyExpression, AKeyNamingItsOwnTableReadsItsOwnRecordUnderAnyAlias) {
    TempDir dir;
    DbfFile::create(dir / "WData.dbf", fields());
    xbase::Runtime rt;  // no work areas: another table's field cannot be read
    RuntimeKeyCompiler general(rt);
    struct Row {
        const char* truck;
        const char* day;
        const char* time;
    } rows[] = {{"BB-1", "20240302", "08:00:00"}, {"AA-2", "20240301", "09:00:00"}, {"CC-3", "20240301", "07:30:00"}};
    {
        auto t = Table::open(dir / "WData", OpenMode{false, false});
        for (const Row& r : rows) {
            ASSERT_TRUE(t->append());
            t->put("TRUCK", Value::text(r.truck));
            t->put("DAYIN", Value::date(xbase::stod(r.day)));
            t->put("TMIN", Value::text(r.time));
        }
        // Built as the program and other tools did, under the usual alias.
        t->createIndex(dir / "simple", "dtos(wdata->dayin)+wdata->tmin");
        t->createIndex(dir / "general", "LEFT(wdata->truck,2)+WData->TMIN", &general);
        t->close();
    }
    struct Case {
        const char* index;
        KeyCompiler* compiler;
        std::vector<std::uint32_t> order;
    } cases[] = {{"simple", nullptr, {3, 2, 1}}, {"general", &general, {2, 1, 3}}};
    for (const char* alias : {"REMOTE", "ONSITE", "wdata"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(alias) + " " + c.index);
            auto t = Table::open(dir / "WData", OpenMode{false, false}, alias);
            t->addIndex(dir / c.index, c.compiler);
            std::vector<std::uint32_t> order;
            for (t->goTop(); !t->eof(); t->skip()) order.push_back(t->recno());
            EXPECT_EQ(order, c.order);
            // A change is keyed from the changed record.
            t->goTo(3);
            t->put("TRUCK", Value::text("AB-3"));
            t->put("TMIN", Value::text("10:00:00"));
            t->flush();
            EXPECT_TRUE(checkIndex(*t, 1).ok);
            t->put("TRUCK", Value::text("CC-3"));
            t->put("TMIN", Value::text("07:30:00"));
            t->flush();
            t->close();
        }
    }
    // The same key under a table of another name names another table.
    auto other = Table::open(dir / "WData", OpenMode{false, false}, "REMOTE");
    EXPECT_EQ(other->createIndex(dir / "own", "field->truck+remote->tmin+wdata->stat"), 1);
    EXPECT_THROW(other->createIndex(dir / "bad", "LEFT(company->code,2)+TMIN", &general), xbase::Error);
    EXPECT_FALSE(compileSimpleKey("company->truck", other->fields(), KeyOwner("REMOTE", other->dbf().path())));
    EXPECT_TRUE(compileSimpleKey("company->truck", other->fields(), KeyOwner("REMOTE", dir / "Company.dbf")));
}
