#include "headoffice/HeadOfficeSchema.h"

#include <cctype>

#include "headoffice/ShippedTables.h"

namespace headoffice {

namespace {

// The advisory lock that puts schema changes one after the other.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(hashtext('truckscale head office schema'))";

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string tableSql(const ShippedTable& t) {
    const std::string name = "ho." + t.sqlName;
    std::string sql =
        "CREATE TABLE " + name +
        " (\n  site text NOT NULL,\n  ident text NOT NULL,\n  dup integer NOT NULL,\n  fp bigint NOT NULL";
    for (const store::FieldDecl& f : t.schema->fields) sql += ",\n  " + quoted(columnName(f.name)) + " " + sqlType(f);
    sql +=
        ",\n  deleted boolean NOT NULL,\n  shipped_at timestamptz NOT NULL DEFAULT now(),\n"
        "  PRIMARY KEY (site, ident, dup)\n);\n";
    sql += "ALTER TABLE " + name + " ENABLE ROW LEVEL SECURITY;\n";
    sql += "CREATE POLICY own_site ON " + name + " TO " + kSiteGroupRole +
           " USING (site = ho.role_site()) WITH CHECK (site = ho.role_site());\n";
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

// Makes the login role in `group` with that password, or gives an existing one the
// password anew (and the group).
void loginRole(PqConnection& db, const std::string& role, const std::string& password, const char* group) {
    PqResult exists = db.query("SELECT 1 FROM pg_roles WHERE rolname = $1", {role});
    const std::string secret = db.literal(db.encryptedPassword(password, role));
    if (exists.rows() == 0)
        db.exec("CREATE ROLE " + db.identifier(role) + " LOGIN PASSWORD " + secret + " IN ROLE " + group);
    else
        db.exec("ALTER ROLE " + db.identifier(role) + " LOGIN PASSWORD " + secret);
    db.exec("GRANT " + std::string(group) + " TO " + db.identifier(role));
}

// A weighing's figures as the weighing report derives them from a stored record (net
// |W1 - W2|, the pricing unit with 3 decimals, the amount with 2, the tax with 2), kept
// as columns the server computes when a row is written, so that a sum over a million
// weighings reads them instead of deriving each.
std::string figureColumnsSql() {
    const std::string net = "abs(coalesce(w1, 0) - coalesce(w2, 0))";
    const std::string netAdj = "(" + net + " + coalesce(adj_w1, 0))";
    const std::string unit =
        "(CASE WHEN coalesce(rate, 0) <> 0 THEN round(" + netAdj + " / rate, 3) ELSE " + netAdj + " END)";
    const std::string qty = "(" + unit + " + coalesce(adj_w2, 0))";
    const std::string amount =
        "(CASE btrim(coalesce(factor, '')) WHEN '4' THEN coalesce(price, 0) WHEN '0' THEN 0 ELSE round(" + qty +
        " * coalesce(price, 0), 2) END)";
    const std::string vat = "coalesce(vat_r, 0)";
    const std::string excluded = "(btrim(coalesce(vatcase, '')) = 'Y' OR " + vat + " = 0)";
    const std::string total = "(" + amount + " + coalesce(adj_m, 0))";
    const std::string gtotal = "(CASE WHEN " + excluded + " THEN " + total + " + round(" + total + " * " + vat +
                               " / 100, 2) ELSE " + total + " END)";
    return "ALTER TABLE ho.wdata\n"
           "  ADD COLUMN net_kg numeric GENERATED ALWAYS AS (" +
           net +
           ") STORED,\n"
           "  ADD COLUMN amount numeric GENERATED ALWAYS AS (" +
           amount +
           ") STORED,\n"
           "  ADD COLUMN gtotal numeric GENERATED ALWAYS AS (" +
           gtotal + ") STORED;\n";
}

// The completed weighings' count and figures per site and weigh-out day (kind 's'), and
// per site, day and product ('p') or company ('c', the code in `key`), kept by the
// statements that write the weighings (in their transaction), so that totals over a
// million weighings read a few thousand rows. `edge` keeps apart the weighings whose time
// of weighing out sorts before "00:00:00" (-1, a blank one) or after "24:00:00" (1), which
// a range that begins or ends on their day leaves out.
std::string dailyTotalsSql() {
    const std::string completed = "stat = '2' AND NOT deleted AND dayout IS NOT NULL";
    auto apply = [&](const char* rows, const char* sign) {
        return std::string(
                   "    INSERT INTO ho.wdata_daily AS d (site, dayout, edge, kind, key, n, net, amount, gtotal)\n"
                   "    SELECT site, dayout, ho.tmout_edge(tmout), k.kind, k.key, ") +
               sign + "count(*), " + sign + "sum(net_kg), " + sign + "sum(amount), " + sign +
               "sum(gtotal)\n"
               "    FROM " +
               rows +
               " CROSS JOIN LATERAL (VALUES ('s', ''), ('p', coalesce(product, '')), ('c', coalesce(company, '')))"
               " k(kind, key) WHERE " +
               completed +
               " GROUP BY 1, 2, 3, 4, 5\n"
               "    ON CONFLICT (site, dayout, edge, kind, key) DO UPDATE SET n = d.n + EXCLUDED.n,\n"
               "      net = d.net + EXCLUDED.net, amount = d.amount + EXCLUDED.amount, gtotal = d.gtotal + "
               "EXCLUDED.gtotal;\n";
    };
    return "CREATE FUNCTION ho.tmout_edge(t text) RETURNS smallint LANGUAGE sql IMMUTABLE\n"
           "  AS $$ SELECT CASE WHEN rpad(coalesce(t, ''), 8) COLLATE \"C\" < '00:00:00' THEN -1\n"
           "                    WHEN rpad(coalesce(t, ''), 8) COLLATE \"C\" > '24:00:00' THEN 1 ELSE 0 END::smallint "
           "$$;\n"
           "CREATE TABLE ho.wdata_daily (\n  site text NOT NULL,\n  dayout date NOT NULL,\n  edge smallint NOT NULL,\n"
           "  kind \"char\" NOT NULL,\n  key text NOT NULL,\n  n bigint NOT NULL,\n  net numeric NOT NULL,\n"
           "  amount numeric NOT NULL,\n  gtotal numeric NOT NULL,\n"
           "  PRIMARY KEY (site, dayout, edge, kind, key)\n);\n"
           "CREATE INDEX wdata_daily_day ON ho.wdata_daily (kind, dayout);\n"
           "CREATE FUNCTION ho.wdata_daily_keep() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER\n"
           "  SET search_path = pg_catalog AS $$\n"
           "BEGIN\n"
           "  IF TG_OP IN ('UPDATE', 'DELETE') THEN\n" +
           apply("old_rows", "-") +
           "  END IF;\n"
           "  IF TG_OP IN ('INSERT', 'UPDATE') THEN\n" +
           apply("new_rows", "") +
           "  END IF;\n"
           "  RETURN NULL;\n"
           "END $$;\n"
           "CREATE TRIGGER wdata_daily_insert AFTER INSERT ON ho.wdata REFERENCING NEW TABLE AS new_rows\n"
           "  FOR EACH STATEMENT EXECUTE FUNCTION ho.wdata_daily_keep();\n"
           "CREATE TRIGGER wdata_daily_update AFTER UPDATE ON ho.wdata REFERENCING OLD TABLE AS old_rows\n"
           "  NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION ho.wdata_daily_keep();\n"
           "CREATE TRIGGER wdata_daily_delete AFTER DELETE ON ho.wdata REFERENCING OLD TABLE AS old_rows\n"
           "  FOR EACH STATEMENT EXECUTE FUNCTION ho.wdata_daily_keep();\n" +
           apply("ho.wdata", "");
}

// The dashboard's and the API's: a read-only group role that sees every site's shipped
// rows; the API's tokens (only their hashes), read by it through one function; each
// site's last contact, written by its shipper through another; the completed weighings
// by their weigh-out date.
std::string readerStep() {
    const std::string reader = kReaderRole;
    std::string s =
        "DO $$ BEGIN\n"
        "  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" +
        reader +
        "') THEN\n"
        "    CREATE ROLE " +
        reader +
        " NOLOGIN;\n"
        "  END IF;\n"
        "END $$;\n"
        "GRANT USAGE ON SCHEMA ho TO " +
        reader +
        ";\n"
        "GRANT SELECT ON ho.sites, ho.schema_version TO " +
        reader +
        ";\n"
        "ALTER TABLE ho.sites ADD COLUMN last_contact timestamptz;\n"
        "CREATE FUNCTION ho.site_seen() RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog\n"
        "  AS $$ UPDATE ho.sites SET last_contact = now() WHERE role = session_user $$;\n"
        "REVOKE ALL ON FUNCTION ho.site_seen() FROM PUBLIC;\n"
        "GRANT EXECUTE ON FUNCTION ho.site_seen() TO " +
        std::string(kSiteGroupRole) +
        ";\n"
        "CREATE TABLE ho.api_tokens (\n  name text PRIMARY KEY,\n  hash bytea NOT NULL UNIQUE,\n"
        "  sites text[],\n  created_at timestamptz NOT NULL DEFAULT now()\n);\n"
        "CREATE FUNCTION ho.api_token_list() RETURNS TABLE (name text, hash bytea, sites text[])\n"
        "  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog\n"
        "  AS $$ SELECT name, hash, sites FROM ho.api_tokens $$;\n"
        "REVOKE ALL ON FUNCTION ho.api_token_list() FROM PUBLIC;\n"
        "GRANT EXECUTE ON FUNCTION ho.api_token_list() TO " +
        reader + ";\n";
    for (const ShippedTable& t : shippedTables()) {
        s += "GRANT SELECT ON ho." + t.sqlName + " TO " + reader + ";\n";
        s += "CREATE POLICY every_site ON ho." + t.sqlName + " FOR SELECT TO " + reader + " USING (true);\n";
    }
    s += figureColumnsSql();
    s += "CREATE INDEX wdata_completed ON ho.wdata (dayout, site, ident, dup) WHERE stat = '2' AND NOT deleted;\n";
    s += "CREATE INDEX wdata_on_site ON ho.wdata (site, dayin DESC, tmin DESC, ident DESC) WHERE stat = '1' AND NOT "
         "deleted;\n";
    s += dailyTotalsSql();
    s += "GRANT SELECT ON ho.wdata_daily TO " + reader + ";\n";
    return s;
}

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
    return {first, readerStep()};
}

}  // namespace

std::string addReader(PqConnection& db, std::string_view name, const std::string& password) {
    const std::string role = "ts_reader_" + columnName(name);
    db.transaction([&] {
        db.exec(kSchemaLock);
        loginRole(db, role, password, kReaderRole);
    });
    return role;
}

int schemaVersionLatest() { return static_cast<int>(steps().size()); }

int schemaVersion(PqConnection& db) {
    PqResult r = db.query("SELECT to_regclass('ho.schema_version') IS NOT NULL");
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
    db.transaction([&] {
        db.exec(kSchemaLock);
        PqResult known = db.query("SELECT role FROM ho.sites WHERE site = $1", {std::string(site)});
        if (known.rows() > 0 && known.text(0, 0) != role)
            throw PqError("site " + std::string(site) + " has the role " + std::string(known.text(0, 0)));
        loginRole(db, role, password, kSiteGroupRole);
        db.query("INSERT INTO ho.sites (site, role) VALUES ($1, $2) ON CONFLICT (site) DO NOTHING",
                 {std::string(site), role});
    });
    return role;
}

}  // namespace headoffice
