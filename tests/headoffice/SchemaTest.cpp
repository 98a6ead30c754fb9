// The head office database: its schema made once whatever the number of runs, the
// columns' types, and each site's role confined by the server to its own rows.
#include <gtest/gtest.h>

#include <thread>

#include "HqServer.h"
#include "headoffice/HeadOfficeSchema.h"

namespace {

using headoffice::PqConnection;
using headoffice::PqError;

// Each test gets a fresh database and a connection to it with the fixture's default credentials.
class SchemaTest : public ::testing::Test {
protected:
    std::string db;
    std::unique_ptr<PqConnection> admin;
    void SetUp() override {
        HQ_REQUIRE_SERVER();
        db = hqtest::freshDatabase();
        admin = std::make_unique<PqConnection>(hqtest::conninfo(db));
    }
    // Returns the first column of the first row as text, or "(none)" when the query gives no rows,
    // so an empty result never equals a real value.
    std::string one(const std::string& sql, const std::vector<std::string>& p = {}) {
        headoffice::PqResult r = admin->query(sql, p);
        return r.rows() ? std::string(r.text(0, 0)) : "(none)";
    }
};

TEST_F(SchemaTest, InitRunsItsStepsOnceEvenTwiceAtATime) {
    // Two initSchema calls race on separate connections, and each returns the number of steps it
    // applied. Starting both counts at -1 keeps a thread that never stored its count from matching
    // the expected sum.
    int applied[2] = {-1, -1};
    std::thread other([&] {
        PqConnection c(hqtest::conninfo(db));
        applied[1] = headoffice::initSchema(c);
    });
    applied[0] = headoffice::initSchema(*admin);
    other.join();
    // The sum equals the latest version only if each step ran exactly once between the two
    // callers. A third call then has nothing left to apply.
    EXPECT_EQ(applied[0] + applied[1], headoffice::schemaVersionLatest());
    EXPECT_EQ(headoffice::initSchema(*admin), 0);
    EXPECT_EQ(headoffice::schemaVersion(*admin), headoffice::schemaVersionLatest());
    EXPECT_EQ(one("SELECT string_agg(table_name, ' ' ORDER BY table_name) FROM information_schema.tables "
                  "WHERE table_schema = 'ho'"),
              "audit cartype company product replist schema_version sites subcon truckdt wdata")
        << "every shipped table, and no user table";
}

TEST_F(SchemaTest, ColumnsCarryTheFieldsTypes) {
    headoffice::initSchema(*admin);
    struct Column {
        const char* table;
        const char* column;
        const char* type;
    };
    // site, deleted and shipped_at are columns the head office adds to the fields. format_type
    // with atttypmod shows precision and scale as declared, such as numeric(12,4).
    const Column columns[] = {
        {"wdata", "site", "text"},
        {"wdata", "truck", "text"},
        {"wdata", "w1", "numeric(6,0)"},
        {"wdata", "price", "numeric(12,4)"},
        {"wdata", "dayin", "date"},
        {"wdata", "deleted", "boolean"},
        {"wdata", "shipped_at", "timestamp with time zone"},
        {"audit", "date", "date"},
        {"audit", "time", "text"},
        {"cartype", "qin", "numeric(10,0)"},
        {"truckdt", "ldate", "date"},
        {"product", "price_k", "numeric(10,3)"},
    };
    for (const Column& c : columns)
        EXPECT_EQ(one("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                      "WHERE attrelid = ('ho.' || $1)::regclass AND attname = $2",
                      {c.table, c.column}),
                  c.type)
            << c.table << "." << c.column;
}

TEST_F(SchemaTest, SiteNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Going by these cases, a valid name is 1 to 20 characters of ASCII letters, digits, hyphens
    // and underscores. The 21-character name, space, semicolon, dot, empty and non-ASCII bytes are
    // refused.
    const Case cases[] = {{"North-1", true},
                          {"a_b", true},
                          {"x", true},
                          {"ABCDEFGHIJ0123456789", true},
                          {"ABCDEFGHIJ01234567890", false},
                          {"", false},
                          {"a b", false},
                          {"a;drop", false},
                          {"\xca\xc7", false},
                          {"a.b", false}};
    for (const Case& c : cases) EXPECT_EQ(headoffice::validSiteName(c.name), c.valid) << c.name;
    // The role name is ts_site_ followed by the site name in lower case.
    EXPECT_EQ(headoffice::siteRole("North-1"), "ts_site_north-1");
}

TEST_F(SchemaTest, ASiteRoleReadsAndWritesOnlyItsOwnRows) {
    headoffice::initSchema(*admin);
    const std::string north = hqtest::addSite(*admin, "North");
    const std::string south = hqtest::addSite(*admin, "South");
    // addSite returns the role's name, and a second add for the same site yields the same role.
    // ho.sites still lists each site once.
    EXPECT_EQ(hqtest::addSite(*admin, "North"), north) << "adding again gives the role a new password";
    EXPECT_EQ(one("SELECT string_agg(site || '=' || role, ' ' ORDER BY site) FROM ho.sites"),
              "North=ts_site_north South=ts_site_south");
    const std::string row =
        "INSERT INTO ho.company (site, ident, dup, fp, code, deleted) VALUES ($1, 'C1', 0, 1, 'C1', false)";
    PqConnection s(hqtest::conninfo(db, south));
    s.query(row, {"South"});
    PqConnection n(hqtest::conninfo(db, north));
    n.query(row, {"North"});

    // Refused by the server: another site's rows, written, changed or removed.
    try {
        n.query(row, {"South"});
        ADD_FAILURE() << "a row of another site was written";
    } catch (const PqError& e) {
        // SQLSTATE 42501 is PostgreSQL's insufficient_privilege, so the server itself refuses the
        // row. This is not a client check.
        EXPECT_EQ(e.sqlState(), "42501") << e.what();
    }
    try {
        n.query("UPDATE ho.company SET site = 'South' WHERE site = 'North'");
        ADD_FAILURE() << "a row was moved to another site";
    } catch (const PqError& e) {
        EXPECT_EQ(e.sqlState(), "42501") << e.what();
    }
    // An update aimed at another site's rows raises no error but touches none, since those rows
    // are not visible to this role.
    EXPECT_EQ(n.query("UPDATE ho.company SET name = 'x' WHERE site = 'South'").affected(), 0);
    try {
        // DELETE is refused outright for a site role, even though the only row it can see is its
        // own.
        n.query("DELETE FROM ho.company");
        ADD_FAILURE() << "a site removed rows";
    } catch (const PqError& e) {
        EXPECT_EQ(e.sqlState(), "42501") << e.what();
    }
    EXPECT_EQ(n.query("SELECT count(*) FROM ho.company").text(0, 0), "1") << "its own row only";
    // The admin sees both sites' rows. Neither name was set: the insert gave none, and the refused
    // or empty updates changed nothing.
    EXPECT_EQ(one("SELECT count(*) FROM ho.company WHERE name IS NULL"), "2");
}

}  // namespace
