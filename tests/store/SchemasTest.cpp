/*
 * Checks the site table schemas against a fixed list of expectations: each schema is looked up,
 * created in a temporary folder, reopened, and its field count, record length and index key
 * expressions are compared with the list. A second test builds per-user work tables from a kind
 * letter and a user name, and checks their names, aliases and field layout, plus the index made
 * for the report data table.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "ports/Paths.h"
#include "store/Schemas.h"
#include "store/Table.h"

using testsupport::TempDir;

using namespace store;

TEST(Schemas, EveryTableIsCreatedWithItsIndexes) {
    TempDir dir;
    struct Want {
        const char* name;
        int fields;
        int recordLen;
        std::vector<std::string> keys;
    } wants[] = {
        {"WData", 32, 289, {"stat+truck", "dtos(dayin)+tmin+ticket1"}},
        {"Audit", 7, 93, {"dtos(date)+time"}},
        {"Company", 7, 371, {"code"}},
        {"Product", 8, 181, {"code"}},
        {"Cartype", 7, 160, {"code"}},
        {"TruckDT", 6, 219, {"code"}},
        {"Subcon", 4, 191, {"code"}},
        {"Userlist", 5, 213, {"code"}},
        {"Replist", 2, 69, {"code"}},
        {"consec", 1, 11, {}},
    };
    // The list must cover every site schema, so a schema added without a row here fails this
    // count.
    ASSERT_EQ(siteSchemas().size(), std::size(wants));
    for (const Want& w : wants) {
        const TableSchema* s = findSchema(w.name);
        ASSERT_NE(s, nullptr) << w.name;
        // Lookup ignores case: "wdata" must give the same schema pointer as "WData".
        EXPECT_EQ(findSchema(std::string(w.name) == "WData" ? "wdata" : w.name), s);
        createTable(*s, dir.path());
        auto t = Table::open(dir / w.name, OpenMode{false, false}, s->alias);
        EXPECT_EQ(static_cast<int>(t->fields().size()), w.fields) << w.name;
        EXPECT_EQ(t->dbf().recordLen(), w.recordLen) << w.name;
        ASSERT_EQ(s->indexes.size(), w.keys.size()) << w.name;
        for (std::size_t i = 0; i < w.keys.size(); ++i) {
            // Indexes are added in schema order, so index order i+1 is checked against keys[i].
            t->addIndex(dir / s->indexes[i].file);
            EXPECT_EQ(t->index(static_cast<int>(i) + 1).header().keyExpr, w.keys[i]);
        }
    }
    EXPECT_EQ(findSchema("WDATA")->alias, "WDATA");
    // The alias is the upper-cased name, as "consec" gives "CONSEC".
    EXPECT_EQ(findSchema("consec")->alias, "CONSEC");
    EXPECT_EQ(findSchema("nosuch"), nullptr);
}

TEST(Schemas, WorkTablesAreNamedAfterTheUser) {
    TempDir dir;
    // Spaces in the user name are dropped: " AB C " becomes "P_ABC".
    TableSchema p = workTableSchema('P', " AB C ");
    EXPECT_EQ(p.name, "P_ABC");
    EXPECT_EQ(p.alias, "ticprn");
    ASSERT_EQ(p.fields.size(), 1u);
    EXPECT_EQ(p.fields[0].len, 200);
    EXPECT_EQ(workTableSchema('R', "ABC", {}, "Script").alias, "Script");
    TableSchema d = workTableSchema('D', "ABC", "COMPANY+DTOS(DAYIN)");
    EXPECT_EQ(d.alias, "RepData");
    EXPECT_EQ(d.fields.size(), 37u);
    // A folder given with a trailing slash is accepted too.
    createTable(d, dir.path() + "/");
    auto t = Table::open(dir / "D_ABC", OpenMode{false, false}, d.alias);
    t->addIndex(dir / "D_ABC");
    EXPECT_EQ(t->index(1).header().keySize, 18);
    // The index file is found under the lower-case name, though the table was opened as "D_ABC".
    EXPECT_TRUE(ports::pathExists(dir / "d_abc.ntx"));
}
