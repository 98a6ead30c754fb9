/*
 * Builds comparable snapshots of a site's shipped tables and of the head office rows held for that
 * site, compares them, and writes site records the way another program would. siteSnapshot reads
 * every record through store::Table and renders each comparable column as text followed by '|'.
 * hoSnapshot has PostgreSQL build the same text from the same column list, so a record matches
 * only when every value agrees exactly. sameAsSite compares these multisets table by table, then
 * the live weighing sums. appendRecord and changeRecord open a table with its index files
 * attached, so the indexes follow the changed records.
 */
#include "HqSite.h"

#include <cmath>
#include <cstdio>

#include "headoffice/ShippedTables.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace hqtest {

namespace {

// Strips only trailing spaces, the padding of fixed-width character fields; leading spaces and
// other whitespace are kept.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The comparable columns of each table.
std::vector<std::string> columnsOf(const std::string& sqlName) {
    // The order of the names fixes the order of values in each record's text, and hoSnapshot calls
    // this same function, so both sides agree. Every table other than wdata and audit is compared
    // on CODE and NAME alone.
    if (sqlName == "wdata")
        return {"TICKET1", "DAYIN", "TMIN", "STAT", "TRUCK", "W1", "W2", "PRICE", "ADJ_M", "REMARK1"};
    if (sqlName == "audit") return {"DATE", "TIME", "TICKET", "STAFF", "DESCRIP", "OLDDATA", "NEWDATA"};
    return {"CODE", "NAME"};
}

// Renders a field as the head office's text of it. A date becomes YYYY-MM-DD, so "20240305" from
// dtos becomes "2024-03-05", and an empty date becomes "", as coalesce gives for NULL. A number is
// printed with exactly the field's decimals. Text is trimmed and converted from code page 874 to
// UTF-8.
std::string fromStore(const xbase::Value& v, int dec) {
    if (v.isDate()) {
        if (v.isEmptyDate()) return "";
        const std::string d = xbase::dtos(v.jdn());
        return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    }
    if (v.isNumber()) {
        char b[40];
        // With dec 4, 0.7433 prints as "0.7433"; with dec 0, 19109 prints as "19109".
        std::snprintf(b, sizeof b, "%.*f", dec, v.num());
        return b;
    }
    return xbase::cp874ToUtf8(rtrim(v.str()));
}

// Ten-thousandths rounded to the nearest integer: 0.7433 gives 7433 and -12.5 gives -125000, the
// scale of the head office's sum(x * 10000)::bigint.
std::int64_t scaled(const xbase::Value& v) { return std::llround(v.num() * 10000); }

// The folder is joined to file names as is, so it must end with '/'. With withIndexes, every index
// file of the schema is attached so that writes keep them up.
std::unique_ptr<store::Table> openShared(const std::string& folder, const std::string& table, bool withIndexes) {
    const store::TableSchema& s = store::schemaOf(table);
    auto t = store::Table::open(folder + s.name, store::OpenMode{true, false});
    if (withIndexes)
        for (const auto& ix : s.indexes) t->addIndex(folder + ix.file);
    return t;
}

}  // namespace

// Walks records 1 to recCount in order, including those marked deleted, and files each record's
// text under live or deleted by its flag. Only live wdata records feed the counters: W1 and W2 are
// rounded to whole units, and PRICE and ADJ_M are scaled.
Snapshot siteSnapshot(const std::string& folder) {
    Snapshot s;
    for (const headoffice::ShippedTable& st : headoffice::shippedTables()) {
        auto t = store::Table::open(folder + st.schema->name, store::OpenMode{true, true});
        const std::vector<std::string> cols = columnsOf(st.sqlName);
        for (std::uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            std::string text;
            for (const std::string& c : cols) {
                // The field's position gives its decimal count for fromStore.
                const auto& f = t->fields()[static_cast<std::size_t>(t->fieldIndex(c))];
                // A '|' follows each value, so the text ends with one. This matches the trailing
                // '' that closes the SQL chain in hoSnapshot.
                text += fromStore(t->get(c), f.dec) + "|";
            }
            (t->deleted() ? s.deleted : s.live)[st.sqlName].insert(text);
            if (st.sqlName == "wdata" && !t->deleted()) {
                ++s.weighings;
                s.w1 += std::llround(t->get("W1").num());
                s.w2 += std::llround(t->get("W2").num());
                s.price += scaled(t->get("PRICE"));
                s.adjM += scaled(t->get("ADJ_M"));
            }
        }
    }
    return s;
}

Snapshot hoSnapshot(headoffice::PqConnection& db, const std::string& site) {
    Snapshot s;
    for (const headoffice::ShippedTable& st : headoffice::shippedTables()) {
        std::string select;
        for (const std::string& c : columnsOf(st.sqlName))
            select += "coalesce(\"" + headoffice::columnName(c) + "\"::text, '') || '|' || ";
        headoffice::PqResult r =
            db.query("SELECT " + select + "'', deleted FROM ho." + st.sqlName + " WHERE site = $1", {site});
        for (int i = 0; i < r.rows(); ++i)
            (r.text(i, 1) == "t" ? s.deleted : s.live)[st.sqlName].insert(std::string(r.text(i, 0)));
    }
    // coalesce turns the sums over no rows into 0. price and adj_m are multiplied by 10000 before
    // summing and cast to bigint, to compare with the scaled() sums.
    headoffice::PqResult w = db.query(
        "SELECT count(*), coalesce(sum(w1), 0), coalesce(sum(w2), 0), coalesce(sum(price * 10000), 0)::bigint, "
        "coalesce(sum(adj_m * 10000), 0)::bigint FROM ho.wdata WHERE site = $1 AND NOT deleted",
        {site});
    // An aggregate without GROUP BY always returns one row, so row 0 exists even for a site with
    // no weighings.
    s.weighings = std::stoll(std::string(w.text(0, 0)));
    s.w1 = std::stoll(std::string(w.text(0, 1)));
    s.w2 = std::stoll(std::string(w.text(0, 2)));
    s.price = std::stoll(std::string(w.text(0, 3)));
    s.adjM = std::stoll(std::string(w.text(0, 4)));
    return s;
}

::testing::AssertionResult sameAsSite(const Snapshot& site, const Snapshot& ho, int packedAway) {
    auto fail = ::testing::AssertionFailure();
    bool ok = true;
    // Finds the first text whose count differs, looking through a and then b, or returns "" when
    // none does. It runs only after the sets are known to differ.
    auto firstDifference = [](const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
        for (const std::string& x : a)
            if (a.count(x) != b.count(x)) return x;
        for (const std::string& x : b)
            if (a.count(x) != b.count(x)) return x;
        return std::string();
    };
    for (const auto& st : headoffice::shippedTables()) {
        const std::string& t = st.sqlName;
        // A table missing from a snapshot counts as empty, so no records at the site matches no
        // rows at the head office.
        const auto get = [&t](const std::map<std::string, std::multiset<std::string>>& m) {
            auto it = m.find(t);
            return it == m.end() ? std::multiset<std::string>() : it->second;
        };
        const auto siteLive = get(site.live), hoLive = get(ho.live);
        if (siteLive != hoLive) {
            ok = false;
            fail << t << ": " << siteLive.size() << " live at the site, " << hoLive.size()
                 << " at the head office; first difference " << firstDifference(siteLive, hoLive) << "\n";
        }
        const auto siteDeleted = get(site.deleted), hoDeleted = get(ho.deleted);
        std::size_t found = 0;
        // Each copy at the site counts as found only if the head office holds at least as many
        // deleted copies. For example, two deleted copies at the site against one there leaves
        // both unfound, and 2 are reported.
        for (const std::string& x : siteDeleted)
            if (hoDeleted.count(x) >= siteDeleted.count(x)) ++found;
        if (found != siteDeleted.size()) {
            ok = false;
            fail << t << ": " << siteDeleted.size() - found << " of the site's deleted records not deleted there\n";
        }
        // Example: with 0 deleted at the site and packedAway 1, one deleted head office row passes
        // and two fail; -1 skips the check.
        if (packedAway >= 0 && hoDeleted.size() > siteDeleted.size() + static_cast<std::size_t>(packedAway)) {
            ok = false;
            fail << t << ": " << hoDeleted.size() << " deleted at the head office, " << siteDeleted.size()
                 << " at the site and " << packedAway << " packed away\n";
        }
    }
    if (site.weighings != ho.weighings || site.w1 != ho.w1 || site.w2 != ho.w2 || site.price != ho.price ||
        site.adjM != ho.adjM) {
        ok = false;
        fail << "live weighings: site " << site.weighings << " W1 " << site.w1 << " W2 " << site.w2 << " PRICE "
             << site.price << " ADJ_M " << site.adjM << "; head office " << ho.weighings << " W1 " << ho.w1 << " W2 "
             << ho.w2 << " PRICE " << ho.price << " ADJ_M " << ho.adjM << "\n";
    }
    if (ok) return ::testing::AssertionSuccess();
    return fail;
}

// The puts fill the record just appended, and the deletion flag is set last. recno is read before
// unlock and close.
std::uint32_t appendRecord(const std::string& folder, const std::string& table, const Fields& fields, bool deleted) {
    auto t = openShared(folder, table, true);
    t->append();
    for (const auto& [name, value] : fields) t->put(name, value);
    if (deleted) t->deleteRecord();
    const std::uint32_t recno = t->recno();
    t->unlock();
    t->close();
    return recno;
}

// The fields are written before the deletion or recall, so both apply to the same record recno.
void changeRecord(const std::string& folder, const std::string& table, std::uint32_t recno, const Fields& fields,
                  int deletion) {
    auto t = openShared(folder, table, true);
    t->goTo(recno);
    EXPECT_TRUE(t->lockCurrent());
    for (const auto& [name, value] : fields) t->put(name, value);
    if (deletion > 0) t->deleteRecord();
    if (deletion < 0) t->recall();
    t->unlock();
    t->close();
}

void packTable(const std::string& folder, const std::string& table) {
    const store::TableSchema& s = store::schemaOf(table);
    // Unlike the writers above, this opens with OpenMode{false, false}. Every index is attached so
    // that pack can rebuild it.
    auto t = store::Table::open(folder + s.name, store::OpenMode{false, false});
    for (const auto& ix : s.indexes) t->addIndex(folder + ix.file);
    t->pack();
    t->close();
}

// Example, n = 3: ticket "0000000003", time "06:00:03", truck "73-3757", W1 5000 + 14109 = 19109,
// PRICE 7433 / 10000 = 0.7433 and ADJ_M 0. Since 3 % 10 is 3, the truck is in process: STAT "1",
// W2 0 and an empty DAYOUT.
Fields weighing(int n, int y, int m, int d) {
    char ticket[16], time[16], truck[24];
    std::snprintf(ticket, sizeof ticket, "%010d", n);
    // The hour runs from 6 to 19.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 6 + (n / 3600) % 14, (n / 60) % 60, n % 60);
    std::snprintf(truck, sizeof truck, "%02d-%04d", 70 + n % 30, (n * 7919) % 10000);
    const bool out = n % 10 != 3;  // every tenth still in process
    return {{"STAT", xbase::Value::text(out ? "2" : "1")},
            {"TRUCK", xbase::Value::text(truck)},
            {"TICKET1", xbase::Value::text(ticket)},
            {"DAYIN", xbase::Value::date(xbase::dateFromYmd(y, m, d))},
            {"TMIN", xbase::Value::text(time)},
            {"W1", xbase::Value::integer(5000 + (n * 4703) % 50001)},
            {"W2", xbase::Value::integer(out ? 5000 + (n * 2939) % 50001 : 0)},
            {"PRICE", xbase::Value::number((5000 + (n * 811) % 95000) / 10000.0, 4)},
            {"ADJ_M", xbase::Value::number(n % 7 == 0 ? -12.5 : 0, 4)},
            {"DAYOUT", xbase::Value::date(out ? xbase::dateFromYmd(y, m, d) : 0)}};
}

}  // namespace hqtest
