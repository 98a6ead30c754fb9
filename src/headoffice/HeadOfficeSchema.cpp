/*
 * Builds the head office schema ho and registers sites. steps() yields the SQL of each numbered
 * step, here a single one that makes the site group role, ho.sites, ho.role_site() and one table
 * per shipped table. initSchema runs the steps the database lacks and records each in
 * ho.schema_version. addSite makes or updates a site's login role and its row in ho.sites. Schema
 * steps and site additions both take kSchemaLock first, so they run one at a time across
 * connections.
 */
#include "headoffice/HeadOfficeSchema.h"

#include <cctype>

#include "headoffice/ShippedTables.h"

namespace headoffice {

namespace {

// The advisory lock that puts schema changes one after the other.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(hashtext('truckscale head office schema'))";

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Each table gets site, ident, dup and a bigint fp, then one quoted column per field of the
// table's schema, then deleted and shipped_at. A row is identified by (site, ident, dup).
std::string tableSql(const ShippedTable& t) {
    const std::string name = "ho." + t.sqlName;
    std::string sql =
        "CREATE TABLE " + name +
        " (\n  site text NOT NULL,\n  ident text NOT NULL,\n  dup integer NOT NULL,\n  fp bigint NOT NULL";
    for (const store::FieldDecl& f : t.schema->fields) sql += ",\n  " + quoted(columnName(f.name)) + " " + sqlType(f);
    sql +=
        ",\n  deleted boolean NOT NULL,\n  shipped_at timestamptz NOT NULL DEFAULT now(),\n"
        "  PRIMARY KEY (site, ident, dup)\n);\n";
    // The policy lets the group role's members see and write only rows whose site is the one
    // ho.role_site() finds for the current login role. A role without a row in ho.sites gets NULL,
    // which matches no row.
    sql += "ALTER TABLE " + name + " ENABLE ROW LEVEL SECURITY;\n";
    sql += "CREATE POLICY own_site ON " + name + " TO " + kSiteGroupRole +
           " USING (site = ho.role_site()) WITH CHECK (site = ho.role_site());\n";
    // Site roles get no DELETE right on these tables.
    sql += "GRANT SELECT, INSERT, UPDATE ON " + name + " TO " + kSiteGroupRole + ";\n";
    switch (t.identity) {
        case Identity::Weighing:
            // A site's day, a date range across sites, the trucks in process.
            sql +=
                "CREATE INDEX wdata_site_dayin ON ho.wdata (site, dayin);\n"
                "CREATE INDEX wdata_dayin ON ho.wdata (dayin, site);\n"
                "CREATE INDEX wdata_in_process ON ho.wdata (site, truck) WHERE stat = '1' AND NOT deleted;\n";
            break;
        case Identity::WholeRecord:
            sql +=
                "CREATE INDEX audit_site_date ON ho.audit (site, \"date\", \"time\");\n"
                "CREATE INDEX audit_date ON ho.audit (\"date\", site);\n";
            break;
        case Identity::Code: sql += "CREATE INDEX " + t.sqlName + "_site_code ON " + name + " (site, code);\n"; break;
    }
    return sql;
}

// Roles belong to the whole server, so the group role may already exist when the schema does not;
// the DO block creates it only when pg_roles lacks it.
std::vector<std::string> steps() {
    std::string first =
        "DO $$ BEGIN\n"
        "  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" +
        std::string(kSiteGroupRole) +
        "') THEN\n"
        "    CREATE ROLE " +
        kSiteGroupRole +
        " NOLOGIN;\n"
        "  END IF;\n"
        "END $$;\n"
        "GRANT USAGE ON SCHEMA ho TO " +
        kSiteGroupRole +
        ";\n"
        "CREATE TABLE ho.sites (\n  site text PRIMARY KEY,\n  role name NOT NULL UNIQUE,\n"
        "  added_at timestamptz NOT NULL DEFAULT now()\n);\n"
        "GRANT SELECT ON ho.sites TO " +
        kSiteGroupRole +
        ";\n"
        "CREATE FUNCTION ho.role_site() RETURNS text LANGUAGE sql STABLE\n"
        "  AS $$ SELECT site FROM ho.sites WHERE role = current_user $$;\n";
    for (const ShippedTable& t : shippedTables()) first += tableSql(t);
    return {first};
}

}  // namespace

int schemaVersionLatest() { return static_cast<int>(steps().size()); }

int schemaVersion(PqConnection& db) {
    PqResult r = db.query("SELECT to_regclass('ho.schema_version') IS NOT NULL");
    // to_regclass gives NULL for a missing table, so a database without ho.schema_version reads as
    // version 0 rather than failing.
    if (r.text(0, 0) != "t") return 0;
    PqResult v = db.query("SELECT coalesce(max(version), 0) FROM ho.schema_version");
    return std::stoi(std::string(v.text(0, 0)));
}

int initSchema(PqConnection& db) {
    const std::vector<std::string> all = steps();
    int applied = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int version = static_cast<int>(i) + 1;
        bool ran = false;
        // The lock is taken first, the schema and version table are made if absent, and the
        // version is read again under the lock. A second run that waited on the lock then finds
        // the step recorded and returns; ran stays false, so the step is not counted.
        db.transaction([&] {
            db.exec(kSchemaLock);
            db.exec(
                "CREATE SCHEMA IF NOT EXISTS ho;\n"
                "CREATE TABLE IF NOT EXISTS ho.schema_version (version integer PRIMARY KEY, "
                "applied_at timestamptz NOT NULL DEFAULT now())");
            if (schemaVersion(db) >= version) return;
            db.exec(all[i]);
            db.query("INSERT INTO ho.schema_version (version) VALUES ($1)", {std::to_string(version)});
            ran = true;
        });
        if (ran) ++applied;
    }
    return applied;
}

bool validSiteName(std::string_view name) {
    if (name.empty() || name.size() > 20) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::string siteRole(std::string_view site) { return "ts_site_" + columnName(site); }

std::string addSite(PqConnection& db, std::string_view site, const std::string& password) {
    const std::string role = siteRole(site);
    // The site check, the role statements and the insert share one transaction under kSchemaLock,
    // so two calls for one site cannot both try to create the role.
    db.transaction([&] {
        db.exec(kSchemaLock);
        PqResult known = db.query("SELECT role FROM ho.sites WHERE site = $1", {std::string(site)});
        // A site already recorded under another role name is refused rather than moved to the new
        // role.
        if (known.rows() > 0 && known.text(0, 0) != role)
            throw PqError("site " + std::string(site) + " has the role " + std::string(known.text(0, 0)));
        PqResult exists = db.query("SELECT 1 FROM pg_roles WHERE rolname = $1", {role});
        // CREATE and ALTER ROLE take no bound parameters, so the value encryptedPassword returns
        // for this role goes into the statement as a quoted literal.
        const std::string secret = db.literal(db.encryptedPassword(password, role));
        if (exists.rows() == 0)
            db.exec("CREATE ROLE " + db.identifier(role) + " LOGIN PASSWORD " + secret + " IN ROLE " + kSiteGroupRole);
        else
            db.exec("ALTER ROLE " + db.identifier(role) + " LOGIN PASSWORD " + secret);
        // Granted again even when the role existed, so a role made outside addSite joins the group
        // too.
        db.exec("GRANT " + std::string(kSiteGroupRole) + " TO " + db.identifier(role));
        // ON CONFLICT DO NOTHING lets a rerun for a known site succeed. With the check above, a
        // stored row always names this same role.
        db.query("INSERT INTO ho.sites (site, role) VALUES ($1, $2) ON CONFLICT (site) DO NOTHING",
                 {std::string(site), role});
    });
    return role;
}

}  // namespace headoffice
