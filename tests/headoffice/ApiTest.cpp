// The head office's web server against a private PostgreSQL server: two sites with a few
// hundred weighings of every pricing kind and Thai names, shipped by the shipper, asked
// through the running program (truckscale-hq --listen) with tokens; each answer compared
// with the same question asked of the sites' own tables (the weighing report's selection
// and derivation); tokens refused, sites kept apart, and paging over 10,000 weighings
// while more are shipped.
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "HqServer.h"
#include "HqSite.h"
#include "HttpGet.h"
#include "TestContext.h"
#include "headoffice/ApiTokens.h"
#include "headoffice/Shipper.h"
#include "headoffice/WebServer.h"
#include "reports/RecordValues.h"
#include "reports/Selection.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;

// TS_BINARY_DIR is joined to the rest of the path by string-literal concatenation, so the
// program's location is fixed when the test is built.
const std::string kHq = TS_BINARY_DIR "/tools/truckscale-hq/truckscale-hq";

// Money and weights as whole ten-thousandths, whichever way they were written.
std::int64_t scaled(double v) { return std::llround(v * 10000); }
// The API may write a figure either as a JSON number or as a decimal string. Both go through the
// same rounding, so 12.3456 and "12.3456" both give 123456 and can be compared as integers without
// float noise.
std::int64_t scaled(const QJsonValue& v) {
    return v.isString() ? scaled(v.toString().toDouble()) : scaled(v.toDouble());
}

// Turns a day number into the YYYY-MM-DD form the API takes and returns by slicing the eight
// characters from dtos. For example, "20240305" becomes "2024-03-05".
std::string isoDate(std::int32_t jdn) {
    const std::string d = xbase::dtos(jdn);
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// What a site's own tables answer: the completed weighings of a date range as the
// weighing report selects them, with the figures it derives.
struct Figures {
    // The sums are kept as scaled integers so that a site's totals and the server's compare
    // exactly. count is the number of weighings added.
    std::int64_t count = 0, net = 0, amount = 0, total = 0;
    // Each figure is rounded before it is summed. The expected sum is therefore a sum of rounded
    // parts, which is the same rounding that is applied to the server's per-row figures.
    void add(const weighing::Figures& f) {
        ++count;
        net += scaled(f.net.num());
        amount += scaled(f.amount.num());
        total += scaled(f.gtotal.num());
    }
};
// byTicket is keyed by TICKET1 without trailing blanks, to match the API's "ticket". byDay is
// keyed by the ISO date of DAYOUT. byCompany and byProduct are keyed by code.
struct SiteAnswer {
    std::map<std::string, weighing::Figures> byTicket;
    std::map<std::string, Figures> byDay, byCompany, byProduct;
    Figures all;
    // Filled from every live record with STAT "1", whatever the date range. The names are
    // converted to UTF-8.
    std::set<std::string> inProcess;  // trucks
};

// The expectation comes from the site's own report code rather than a copy of it.
// TransactionFilter, with only the day range set, decides which records count. RecordValues
// derives their figures as the weighing report does.
SiteAnswer askSite(testsupport::SiteContext& site, std::int32_t from, std::int32_t to) {
    SiteAnswer a;
    auto w = store::Table::open(site.folder() + store::schemaOf("WData").name, store::OpenMode{true, true});
    reports::Selection sel;
    sel.dDayBeg = from;
    sel.dDayEnd = to;
    const reports::TransactionFilter filter(sel, *w);
    const reports::RecordValues values(*w, reports::Decimals{});
    // xbase character fields are blank-padded to their width, so keys and comparisons use the
    // value with trailing blanks removed.
    auto text = [&](const char* f) {
        std::string s = w->get(f).str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    // Record numbers run from 1 to recCount. Every record is visited, including deleted ones, and
    // the filter decides which of them are selected.
    for (std::uint32_t r = 1; r <= w->recCount(); ++r) {
        w->goTo(r);
        // Trucks on site are gathered before the date filter applies. Deleted records are skipped
        // here explicitly, because this check does not go through the filter.
        if (!w->deleted() && text("STAT") == "1") a.inProcess.insert(xbase::cp874ToUtf8(text("TRUCK")));
        // A record the filter rejects adds nothing to any of the maps or to the overall figures.
        if (!filter.selected(*w)) continue;
        const weighing::Figures f = values.compute(site.cx.rt(), *w);
        a.byTicket[text("TICKET1")] = f;
        // The by=day totals are expected to group on the weighing-out date, not the day in.
        a.byDay[isoDate(w->get("DAYOUT").jdn())].add(f);
        a.byCompany[text("COMPANY")].add(f);
        a.byProduct[text("PRODUCT")].add(f);
        a.all.add(f);
    }
    return a;
}

// Names are stored at the sites in CP874 through utf8ToCp874. The tests below expect them back
// from the server as UTF-8.
const char* const kCompanies[][2] = {{"C01", "บริษัท ทรายทอง จำกัด"}, {"C02", "หจก. ศิลาเหนือ"}, {"C03", "Rock & Co"}};
const char* const kProducts[][2] = {{"P1", "ทรายหยาบ"}, {"P2", "หินคลุก"}, {"P3", "ดินถม"}};

// A site's weighings of every pricing kind: factor, tax case, rate, price and the three
// adjustments drawn at random (seeded), weighed out over the last days; every ninth still
// on site, a few deleted, a few weighed out at midnight or with no time of weighing out.
void fillSite(testsupport::SiteContext& site, int first, int count, std::int32_t today, unsigned seed) {
    // Each call appends the same three companies and products, so both sites share codes but keep
    // their own tables.
    for (const auto& c : kCompanies)
        hqtest::appendRecord(site.folder(), "Company",
                             {{"CODE", Value::text(c[0])}, {"NAME", Value::text(xbase::utf8ToCp874(c[1]))}});
    for (const auto& p : kProducts)
        hqtest::appendRecord(site.folder(), "Product",
                             {{"CODE", Value::text(p[0])}, {"NAME", Value::text(xbase::utf8ToCp874(p[1]))}});
    // The fixed seed makes each site's data the same on every run. pick(n) gives 0 to n-1 by
    // taking the remainder.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // Records with i % 9 == 4 (i = 4, 13, 22, …) stay on site. Every other record is weighed
        // out.
        const bool out = i % 9 != 4;
        // A truck on site came in a day or more ago: its time on site is known whatever the hour.
        const std::int32_t dayIn = today - (out ? pick(12) : 1 + pick(11));
        const xbase::Ymd ymd = xbase::ymdFromDate(dayIn);
        // The base field list is adjusted by name. STAT, W2, DAYOUT and TRUCK are overwritten in
        // place, not appended.
        hqtest::Fields f = hqtest::weighing(n, ymd.year, ymd.month, ymd.day);
        for (auto& [name, value] : f) {
            if (name == "STAT") value = Value::text(out ? "2" : "1");
            if (name == "W2") value = Value::integer(out ? 3000 + pick(50000) : 0);
            // The weighing-out day is the day in or the next day, capped at today so that nothing
            // lies in the future. Records on site get date 0.
            if (name == "DAYOUT") value = Value::date(out ? std::min(today, dayIn + pick(2)) : 0);
            if (name == "TRUCK" && !out) value = Value::text(xbase::utf8ToCp874("กท-") + std::to_string(n));
        }
        // The times include midnight, the last second of the day and an empty time, so that day
        // ranges are tested at their edges.
        static const char* const kTimes[] = {"10:15:00", "00:00:00", "23:59:59", "", "14:02:31", "08:30:00"};
        f.push_back({"TMOUT", Value::text(out ? kTimes[pick(6)] : "")});
        char ticket2[16];
        // For example, n = 7 gives "0000900007". Records on site get an empty TICKET2 instead. The
        // 16-byte buffer holds the ten digits and the terminator.
        std::snprintf(ticket2, sizeof ticket2, "%010d", out ? 900000 + n : 0);
        f.push_back({"TICKET2", Value::text(out ? ticket2 : "")});
        f.push_back({"COMPANY", Value::text(kCompanies[pick(3)][0])});
        f.push_back({"PRODUCT", Value::text(kProducts[pick(3)][0])});
        // FACTOR is a single character from '0' to '5'.
        f.push_back({"FACTOR", Value::text(std::string(1, static_cast<char>('0' + pick(6))))});
        f.push_back({"VATCASE", Value::text(pick(2) ? "Y" : "N")});
        // VAT_R is 7 in two cases of three and 0 otherwise. VATCASE is drawn independently.
        f.push_back({"VAT_R", Value::number(pick(3) ? 7 : 0, 2)});
        static const double kRates[] = {1, 1000, 3.5, 0, 2.375};
        f.push_back({"RATE", Value::number(kRates[pick(5)], 3)});
        // Each weight adjustment is non-zero in one case of four. ADJ_W1 ranges from -500 to 499,
        // and ADJ_W2 from -10.000 to 9.999.
        f.push_back({"ADJ_W1", Value::number(pick(4) ? 0 : -500 + pick(1000), 4)});
        f.push_back({"ADJ_W2", Value::number(pick(4) ? 0 : (pick(20000) - 10000) / 1000.0, 4)});
        // PRICE and ADJ_M already exist in the base list, so they are replaced by name. Prices
        // range from 0 to 299.9999, and ADJ_M is non-zero in one case of three, from -1000.00 to
        // 999.99.
        for (auto& [name, value] : f)
            if (name == "PRICE") value = Value::number(pick(3000000) / 10000.0, 4);
        for (auto& [name, value] : f)
            if (name == "ADJ_M") value = Value::number(pick(3) ? 0 : (pick(200000) - 100000) / 100.0, 4);
        // Records with i % 37 == 5 (i = 5, 42, 79, …) are the few appended as deleted.
        hqtest::appendRecord(site.folder(), "WData", f, i % 37 == 5);
    }
}

// The program's tests share one database, one pair of sites and one running server. Building them
// is slow, so they are built once per suite.
class ApiTest : public ::testing::Test {
protected:
    // Shared by the tests of the program: the database, the two sites, the server.
    struct World {
        std::string db;
        std::int32_t today = 0;
        std::unique_ptr<testsupport::SiteContext> north, south;
        std::string allToken, northToken;
        testsupport::TempDir dir{"ts-hq-api"};
        hqtest::Served server;
    };
    // world stays null when no PostgreSQL server is installed and running. For that reason SetUp
    // checks the server before it asserts on world.
    static World* world;

    // Returning here leaves world null. Each test's SetUp then stops at HQ_REQUIRE_SERVER.
    static void SetUpTestSuite() {
        if (!hqtest::server().installed() || !hqtest::server().running()) return;
        world = new World;
        World& w = *world;
        w.db = hqtest::freshDatabase();
        // The schema is built through a connection without a site or reader role. Sites then ship
        // with their own roles, and the web server reads with the reader's role.
        headoffice::PqConnection admin(hqtest::conninfo(w.db));
        headoffice::initSchema(admin);
        const QDate now = QDate::currentDate();
        // Every range in the tests is counted in days back from this local date.
        w.today = xbase::dateFromYmd(now.year(), now.month(), now.day());
        w.north = std::make_unique<testsupport::SiteContext>(true);
        w.south = std::make_unique<testsupport::SiteContext>(true);
        // North's records start at 1 and South's at 5001, so their record numbers never overlap.
        // North has 240 records and South has 200, each with its own seed.
        fillSite(*w.north, 1, 240, w.today, 11);
        fillSite(*w.south, 5001, 200, w.today, 23);
        // Each site gets a role from addSite and ships its tables once through a Shipper. The
        // Shipper finds each table by joining the site folder to the schema's name. A non-zero
        // result fails the check and prints why.
        for (auto [name, site] : {std::pair{"North", w.north.get()}, std::pair{"South", w.south.get()}}) {
            const std::string role = hqtest::addSite(admin, name);
            headoffice::Shipper shipper(
                name, hqtest::conninfo(w.db, role),
                [site](const store::TableSchema& t) { return site->folder() + t.name; }, site->cx.areas());
            std::string why;
            EXPECT_EQ(shipper.once(why, 20), 0) << why;
        }
        // The server connects as this reader, not as the admin connection that built the schema.
        const std::string reader = headoffice::addReader(admin, "web", "pw-web");
        hqtest::server().rememberPassword(reader, "pw-web");
        // The token without a site list sees every site. The second token is limited to North,
        // which the token test checks answer by answer.
        w.allToken = headoffice::newApiToken(admin, "erp", std::nullopt);
        w.northToken = headoffice::newApiToken(admin, "north-office", std::vector<std::string>{"North"});
        // serve starts the program and records its port and log. A port of 0 or less makes SetUp
        // fail and print the log.
        w.server = hqtest::serve(kHq, hqtest::conninfo(w.db, reader), w.dir.file("server.log"));
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }

    void SetUp() override {
        HQ_REQUIRE_SERVER();
        ASSERT_TRUE(world);
        ASSERT_GT(world->server.port, 0) << testsupport::TempDir::read(world->server.log);
    }

    // The status check does not stop the test. A body that is not a JSON object parses to an empty
    // object, so later field reads yield empty values.
    static QJsonObject get(const std::string& target, const std::string& token, int want = 200) {
        const hqtest::HttpReply r = hqtest::httpGet(world->server.port, target, token);
        EXPECT_EQ(r.status, want) << target << ": " << r.body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    }
    // For example, date(0) is today and date(11) is eleven days back.
    static std::string date(int daysBack) { return isoDate(world->today - daysBack); }
};
ApiTest::World* ApiTest::world = nullptr;

TEST_F(ApiTest, WeighingsAreTheReportsSelectionWithItsFigures) {
    struct Case {
        int from, to;  // days back
    };
    // The cases are days back: the whole filled span, a single past day, today alone, and a range
    // inside the span.
    for (const Case c : {Case{11, 0}, Case{3, 3}, Case{0, 0}, Case{6, 2}}) {
        for (auto [name, site] : {std::pair{"North", world->north.get()}, std::pair{"South", world->south.get()}}) {
            const SiteAnswer want = askSite(*site, world->today - c.from, world->today - c.to);
            std::map<std::string, QJsonObject> got;
            std::string after;
            // Pages of 70 are followed through "next" until it is empty. Each ticket must arrive
            // once, so a repeat fails the emplace.
            do {
                const QJsonObject page =
                    get("/api/v1/weighings?site=" + std::string(name) + "&from=" + date(c.from) + "&to=" + date(c.to) +
                            "&limit=70" + (after.empty() ? "" : "&after=" + after),
                        world->allToken);
                for (const QJsonValue& v : page["weighings"].toArray()) {
                    const QJsonObject o = v.toObject();
                    EXPECT_TRUE(got.emplace(o["ticket"].toString().toStdString(), o).second) << "twice";
                }
                after = page["next"].toString().toStdString();
            } while (!after.empty());
            // The counts must be equal and every wanted ticket must be present, so the two sets
            // are the same.
            ASSERT_EQ(got.size(), want.byTicket.size()) << name << " " << date(c.from) << ".." << date(c.to);
            for (const auto& [ticket, f] : want.byTicket) {
                ASSERT_TRUE(got.count(ticket)) << ticket;
                const QJsonObject& o = got[ticket];
                EXPECT_EQ(scaled(o["net_kg"]), scaled(f.net.num())) << ticket;
                EXPECT_EQ(scaled(o["amount"]), scaled(f.amount.num())) << ticket << " factor, price, rate";
                EXPECT_EQ(scaled(o["total"]), scaled(f.gtotal.num())) << ticket << " tax";
                EXPECT_EQ(o["site"].toString().toStdString(), name);
            }
        }
    }
    // Thai names in UTF-8.
    const QJsonObject page =
        get("/api/v1/weighings?from=" + date(11) + "&to=" + date(0) + "&q=ทรายหยาบ&limit=5", world->allToken);
    // The q search runs across both sites, because no site is given. The first match must carry
    // the product name intact in UTF-8.
    ASSERT_FALSE(page["weighings"].toArray().isEmpty());
    EXPECT_EQ(page["weighings"].toArray()[0].toObject()["product_name"].toString(), QString("ทรายหยาบ"));
}

// The server's totals are checked for each grouping against the sums of the figures the sites' own
// report code derives.
TEST_F(ApiTest, TotalsByDaySiteProductAndCompanyAreTheSitesSums) {
    auto same = [](const QJsonObject& row, const Figures& f, const std::string& what) {
        EXPECT_EQ(row["count"].toInteger(), f.count) << what;
        EXPECT_EQ(scaled(row["net_kg"]), f.net) << what;
        EXPECT_EQ(scaled(row["amount"]), f.amount) << what;
        EXPECT_EQ(scaled(row["total"]), f.total) << what;
    };
    auto check = [&](int fromBack, int toBack) {
        const std::string range = "&from=" + date(fromBack) + "&to=" + date(toBack);
        const SiteAnswer north = askSite(*world->north, world->today - fromBack, world->today - toBack);
        const SiteAnswer south = askSite(*world->south, world->today - fromBack, world->today - toBack);
        const QJsonObject t = get("/api/v1/totals?by=site" + range, world->allToken);
        std::map<std::string, QJsonObject> rows;
        for (const QJsonValue& v : t["rows"].toArray())
            rows[v.toObject()["key"].toString().toStdString()] = v.toObject();
        // A site with no weighing in the range must produce no row. The two comparisons add up to
        // the expected number of rows.
        EXPECT_EQ(rows.size(), static_cast<std::size_t>((north.all.count > 0) + (south.all.count > 0))) << range;
        if (north.all.count) same(rows["North"], north.all, "North" + range);
        if (south.all.count) same(rows["South"], south.all, "South" + range);
        EXPECT_EQ(t["count"].toInteger(), north.all.count + south.all.count) << range;
        struct By {
            const char* by;
            const std::map<std::string, Figures>& want;
        };
        // The groupings by day, company and product are checked for North only. Their keys are ISO
        // dates and codes, as askSite builds them.
        for (const By b : {By{"day", north.byDay}, By{"company", north.byCompany}, By{"product", north.byProduct}}) {
            const QJsonArray got =
                get("/api/v1/totals?site=North&by=" + std::string(b.by) + range, world->allToken)["rows"].toArray();
            // Equal sizes, together with every returned key being wanted, mean the two key sets
            // are the same.
            ASSERT_EQ(static_cast<std::size_t>(got.size()), b.want.size()) << b.by << range;
            for (const QJsonValue& v : got) {
                const std::string key = v.toObject()["key"].toString().toStdString();
                ASSERT_TRUE(b.want.count(key)) << b.by << " " << key;
                same(v.toObject(), b.want.at(key), std::string(b.by) + " " + key + range);
            }
        }
    };
    // Ranges whose first or last day has weighings out at 00:00:00, 23:59:59 and with no
    // time of weighing out.
    for (auto [from, to] : {std::pair{11, 0}, {3, 3}, {6, 2}, {0, 0}}) check(from, to);
    // No upper date is given here. The first product row must carry the Thai name intact.
    const QJsonObject products = get("/api/v1/totals?by=product&from=" + date(11), world->allToken);
    EXPECT_EQ(products["rows"].toArray()[0].toObject()["name"].toString(), QString("ทรายหยาบ"));

    // Weighings deleted, changed and weighed out at the site, shipped again: the totals follow.
    const std::string north = world->north->folder();
    // Records 1 to 3 are the deletions described above. Records 6 and 7 get a new W2.
    for (std::uint32_t r : {1u, 2u, 3u}) hqtest::changeRecord(north, "WData", r, {}, 1);
    for (std::uint32_t r : {6u, 7u}) hqtest::changeRecord(north, "WData", r, {{"W2", Value::integer(1234)}});
    // Records 5 and 14 are i = 4 and i = 13 in fillSite, both still on site, so this weighs them
    // out today.
    for (std::uint32_t r : {5u, 14u})
        hqtest::changeRecord(north, "WData", r,
                             {{"STAT", Value::text("2")},
                              {"W2", Value::integer(4321)},
                              {"DAYOUT", Value::date(world->today)},
                              {"TMOUT", Value::text("09:00:00")},
                              {"TICKET2", Value::text("0000800000")}});
    // The site ships again under the role named by siteRole, which must be the one addSite made
    // for North.
    headoffice::Shipper shipper(
        "North", hqtest::conninfo(world->db, headoffice::siteRole("North")),
        [&north](const store::TableSchema& t) { return north + t.name; }, world->north->cx.areas());
    std::string why;
    ASSERT_EQ(shipper.once(why, 20), 0) << why;
    // The checks are repeated for the whole span, and for today, where records 5 and 14 now fall.
    for (auto [from, to] : {std::pair{11, 0}, {0, 0}}) check(from, to);
}

// The on-site and sites answers are compared with the trucks each site's own tables show as still
// on site.
TEST_F(ApiTest, OnSiteAndSitesShowEachSitesTrucksAndContact) {
    const QJsonObject on = get("/api/v1/on-site", world->allToken);
    const QJsonArray sites = on["sites"].toArray();
    ASSERT_EQ(sites.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Only inProcess is used here. It ignores the date range, so 0, 0 is arbitrary.
        const SiteAnswer want = askSite(i == 0 ? *world->north : *world->south, 0, 0);
        std::set<std::string> trucks;
        for (const QJsonValue& t : sites[i].toObject()["trucks"].toArray()) {
            trucks.insert(t.toObject()["truck"].toString().toStdString());
            EXPECT_GE(t.toObject()["seconds_on_site"].toInteger(), 0);
            // A truck on site came in at most 11 days back, so under 13 days leaves room for the
            // current day.
            EXPECT_LT(t.toObject()["seconds_on_site"].toInteger(), 13 * 86400);
        }
        EXPECT_EQ(trucks, want.inProcess) << (i == 0 ? "North" : "South");
        // The count must match the number of distinct trucks found at the site.
        EXPECT_EQ(sites[i].toObject()["count"].toInt(), static_cast<int>(want.inProcess.size()));
    }
    const QJsonArray contact = get("/api/v1/sites", world->allToken)["sites"].toArray();
    ASSERT_EQ(contact.size(), 2);
    for (const QJsonValue& s : contact) {
        // Both sites shipped during suite setup, so neither has yet been silent for ten minutes.
        EXPECT_FALSE(s.toObject()["stale"].toBool()) << "shipped a moment ago";
        EXPECT_LT(s.toObject()["seconds_since_contact"].toInteger(), 600);
    }
    // A site silent for more than ten minutes is stale.
    headoffice::PqConnection admin(hqtest::conninfo(world->db));
    // Only South is pushed past the ten-minute limit. The indexes below assume North comes first
    // in the answer.
    admin.exec("UPDATE ho.sites SET last_contact = now() - interval '11 minutes' WHERE site = 'South'");
    const QJsonArray later = get("/api/v1/sites", world->allToken)["sites"].toArray();
    EXPECT_FALSE(later[0].toObject()["stale"].toBool());
    EXPECT_TRUE(later[1].toObject()["stale"].toBool());
    // last_contact is restored because the world is shared with the tests that follow.
    admin.exec("UPDATE ho.sites SET last_contact = now()");

    // The chart is expected to be an SVG that marks a 30-day span and both sites.
    const hqtest::HttpReply chart = hqtest::httpGet(world->server.port, "/api/v1/chart.svg", world->allToken);
    EXPECT_EQ(chart.status, 200);
    EXPECT_NE(chart.body.find("data-days=\"30\""), std::string::npos);
    EXPECT_NE(chart.body.find("data-site=\"North\""), std::string::npos);
    EXPECT_NE(chart.body.find("data-site=\"South\""), std::string::npos);
}

TEST_F(ApiTest, TokensAreNeededAndKeepTheirSites) {
    struct Case {
        std::string target, token;
        int status;
    };
    // The revoked token is made inside a lambda so that its admin connection closes at once.
    const std::string revoked = [] {
        headoffice::PqConnection admin(hqtest::conninfo(world->db));
        const std::string t = headoffice::newApiToken(admin, "old", std::nullopt);
        EXPECT_TRUE(headoffice::revokeApiToken(admin, "old"));
        return t;
    }();
    std::string flipped = world->allToken;
    // This always changes one character of a valid token, because a becomes b and anything else
    // becomes a.
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
    // The statuses are 401 for a missing, altered, revoked or malformed token, and 403 for another
    // site's data. 400 is for a date that does not exist, a bad cursor or an unknown grouping, and
    // 404 is for an unknown path.
    const Case cases[] = {
        {"/api/v1/sites", "", 401},
        {"/api/v1/weighings", "", 401},
        {"/api/v1/totals", flipped, 401},
        {"/api/v1/on-site", revoked, 401},
        {"/api/v1/sites", "not-hex", 401},
        {"/api/v1/weighings?site=South", world->northToken, 403},
        {"/api/v1/totals?site=South", world->northToken, 403},
        {"/api/v1/weighings?site=North", world->northToken, 200},
        {"/api/v1/weighings?from=2024-02-30", world->allToken, 400},
        {"/api/v1/weighings?after=xyz", world->allToken, 400},
        {"/api/v1/totals?by=truck", world->allToken, 400},
        {"/api/v1/nothing", world->allToken, 404},
    };
    for (const Case& c : cases) {
        const hqtest::HttpReply r = hqtest::httpGet(world->server.port, c.target, c.token);
        EXPECT_EQ(r.status, c.status) << c.target << " " << r.body;
    }
    // A token of one site sees only that site, in every answer.
    const QJsonArray sites = get("/api/v1/sites", world->northToken)["sites"].toArray();
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0].toObject()["site"].toString(), QString("North"));
    EXPECT_EQ(get("/api/v1/totals?by=site&from=" + date(11), world->northToken)["rows"].toArray().size(), 1);
    EXPECT_EQ(get("/api/v1/on-site", world->northToken)["sites"].toArray().size(), 1);
    for (const QJsonValue& v :
         get("/api/v1/weighings?limit=1000&from=" + date(11), world->northToken)["weighings"].toArray())
        EXPECT_EQ(v.toObject()["site"].toString(), QString("North"));

    // Neither a token nor the reader's password in the log.
    const std::string log = testsupport::TempDir::read(world->server.log);
    // The refused request is logged with its path and status, while no token and no password
    // appear in the log.
    EXPECT_NE(log.find("GET /api/v1/sites 401"), std::string::npos) << log;
    for (const std::string& secret : {world->allToken, world->northToken, flipped, revoked, std::string("pw-web")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log";
}

// A server of its own: an address that keeps sending wrong tokens is refused for a while,
// even with a right one; 10,000 weighings paged while more are shipped come each once.
class ApiAloneTest : public ::testing::Test {
protected:
    // This fixture has its own database and server, so that an address held back after wrong
    // tokens does not disturb the shared server.
    testsupport::TempDir dir{"ts-hq-api1"};
    std::string db, token;
    hqtest::Served server;
    void SetUp() override {
        HQ_REQUIRE_SERVER();
        db = hqtest::freshDatabase();
        headoffice::PqConnection admin(hqtest::conninfo(db));
        headoffice::initSchema(admin);
        hqtest::addSite(admin, "Bulk");
        token = headoffice::newApiToken(admin, "t", std::nullopt);
        // This server connects without the reader role used by the shared server.
        server = hqtest::serve(kHq, hqtest::conninfo(db), dir.file("server.log"));
        ASSERT_GT(server.port, 0) << testsupport::TempDir::read(server.log);
    }
};

TEST_F(ApiAloneTest, WrongTokensCostTimeAndThenTheAddressWaits) {
    // Callers behind a reverse proxy on this machine, told apart by X-Forwarded-For.
    const std::string guesser = "X-Forwarded-For: 203.0.113.9\r\n", other = "X-Forwarded-For: 203.0.113.8\r\n";
    const std::string wrong(64, 'a');
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> callers;
    std::atomic<int> refused{0}, unauthorised{0};
    // One more wrong token than is allowed is sent concurrently from the same forwarded address.
    for (int i = 0; i < headoffice::FailedTokens::kAllowed + 1; ++i)
        callers.emplace_back([&] {
            const int s = hqtest::httpGet(server.port, "/api/v1/sites", wrong, guesser).status;
            (s == 401 ? unauthorised : refused) += s == 401 || s == 429 ? 1 : 0;
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(unauthorised + refused, headoffice::FailedTokens::kAllowed + 1);
    // Because every wrong token is delayed, the whole run takes at least kPause.
    EXPECT_GE(std::chrono::steady_clock::now() - started, headoffice::FailedTokens::kPause) << "a wrong token is slow";
    // Once the address has gone over the limit, even the right token from it gets 429 and a
    // Retry-After header.
    const hqtest::HttpReply r = hqtest::httpGet(server.port, "/api/v1/sites", token, guesser);
    EXPECT_EQ(r.status, 429) << "the right token too, for the rest of the minute";
    EXPECT_NE(r.headers.find("Retry-After:"), std::string::npos);
    // Both calls use the right token. Neither another forwarded address nor a request with no
    // forwarded address is affected.
    EXPECT_EQ(hqtest::httpGet(server.port, "/api/v1/sites", token, other).status, 200) << "another caller";
    EXPECT_EQ(hqtest::httpGet(server.port, "/api/v1/sites", token).status, 200) << "the proxy itself";
}

TEST_F(ApiAloneTest, PagingTenThousandWeighingsGivesEachOnceWhileMoreAreShipped) {
    headoffice::PqConnection admin(hqtest::conninfo(db));
    // Keys spread so that rows shipped later fall between and before the pages read.
    const std::string insert =
        "INSERT INTO ho.wdata (site, ident, dup, fp, stat, truck, ticket1, dayin, tmin, w1, w2, dayout, tmout, "
        "deleted) SELECT 'Bulk', lpad(i::text, 10, '0'), 0, i, '2', 'T-' || i, lpad(i::text, 10, '0'), "
        "$4::date - i % 20, '08:00:00', 30000, 10000 + i % 1000, $4::date - i % 20, '09:00:00', false "
        "FROM generate_series($1::integer, $2::integer, $3::integer) i";
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    const std::string from = QDate::currentDate().addDays(-19).toString("yyyy-MM-dd").toStdString();
    // The rows from 2 to 20000 in steps of 2 give the 10,000 even weighings that exist before
    // paging begins.
    admin.query(insert, {"2", "20000", "2", today});
    std::atomic<bool> stop{false};
    // While the pages are read, this thread inserts odd numbers between the even ones. For
    // example, batch 0 inserts 1, 3, …, 99. It also marks rows whose ident % 97 equals batch % 97
    // as shipped again.
    std::thread shipping([&] {
        headoffice::PqConnection c(hqtest::conninfo(db));
        for (int batch = 0; !stop && batch < 200; ++batch) {
            // New weighings between the old ones, and old ones changed (shipped again).
            c.query(insert, {std::to_string(1 + batch * 100), std::to_string(99 + batch * 100), "2", today});
            c.query("UPDATE ho.wdata SET remark1 = $1, shipped_at = now() WHERE ident::integer % 97 = $2",
                    {std::to_string(batch), std::to_string(batch % 97)});
        }
    });
    std::map<std::string, int> seen;
    std::string after;
    int pages = 0;
    // Pages of 500 are read, following "next" until it comes back empty.
    do {
        const hqtest::HttpReply r = hqtest::httpGet(
            server.port,
            "/api/v1/weighings?from=" + from + "&to=" + today + "&limit=500" + (after.empty() ? "" : "&after=" + after),
            token);
        ASSERT_EQ(r.status, 200) << r.body;
        const QJsonObject page = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        for (const QJsonValue& v : page["weighings"].toArray()) ++seen[v.toObject()["ticket"].toString().toStdString()];
        after = page["next"].toString().toStdString();
        ++pages;
    } while (!after.empty());
    // Shipping stops once paging has ended, or earlier if all 200 batches have run.
    stop = true;
    shipping.join();
    (void)pages;
    // Odd tickets may or may not appear, depending on timing. Every even ticket must appear, and
    // no ticket may appear twice.
    int evenOnce = 0, twice = 0;
    for (const auto& [ticket, n] : seen) {
        if (n > 1) ++twice;
        if (std::stoi(ticket) % 2 == 0 && n == 1) ++evenOnce;
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(evenOnce, 10000) << "every weighing there before paging began";
}

}  // namespace
