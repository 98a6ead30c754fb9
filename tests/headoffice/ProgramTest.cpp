// The head office through the programs, as an administrator and a site run them:
// truckscale-hq makes the schema and the sites; truckscale --ship ships two sites whose
// stations weigh, edit, delete, recall, pack and restore; and a shipper killed again and
// again while three stations weigh leaves, after one --once, a head office equal to the site.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "HqServer.h"
#include "HqSite.h"
#include "HttpGet.h"
#include "ports/Profile.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace {

using testsupport::TempDir;
using xbase::Value;

// Programs from the build tree, each run as a command or a child process.
const std::string kProgram = TS_BINARY_DIR "/app/truckscale";
const std::string kHq = TS_BINARY_DIR "/tools/truckscale-hq/truckscale-hq";
const std::string kDriver = TS_BINARY_DIR "/tools/weigh-driver/weigh-driver";
// Started with a site folder, site name and conninfo; it prints "running" before the test starts
// its kill timer.
const std::string kWorker = TS_BINARY_DIR "/tools/ship-driver/ship-driver";

// The exit status, standard output and standard error of one shell command.
struct Ran {
    int rc;
    std::string out, err;
};

class HeadOfficeProgramTest : public ::testing::Test {
protected:
    // Each test has its own folder and a fresh database, so no sites, schema or tokens carry over
    // between tests.
    TempDir dir{"ts-hq-program"};
    std::string db;

    void SetUp() override {
        // Skips or fails before any database is made when the server is not there.
        HQ_REQUIRE_SERVER();
        db = hqtest::freshDatabase();
    }

    // Standard error goes to a file in the test folder and is read back. Standard input is
    // /dev/null, so a program that would ask for input finds no terminal; the --add-site case
    // without TRUCKSCALE_HQ_SITE_PASSWORD expects that.
    Ran shell(const std::string& command) {
        const std::string err = dir.file("stderr.txt");
        const testsupport::CommandResult r = testsupport::runCommand(command + " 2>'" + err + "' </dev/null");
        return Ran{r.status, r.output, TempDir::read(err)};
    }
    // env sits before the program, so it can be a variable assignment or an env -u prefix. Every
    // run connects as the administrator to this test's database.
    Ran hq(const std::string& args, const std::string& env = {}) {
        return shell(env + " '" + kHq + "' --database '" + hqtest::conninfo(db) + "' " + args);
    }
    // A demo site (its user ADMIN, password ADMIN) shipping as `name`: a copy of one
    // made for the whole program, its paths set to the copy's folder.
    std::string site(const std::string& name) {
        // Static, so the demo is made once per program run, the first time any test asks for a
        // site. Each site afterwards is a recursive copy of it.
        static TempDir made{"ts-hq-demo"};
        static const std::string demo = made.file("demo");
        if (!std::filesystem::exists(demo + "/TRUCK.INI")) {
            EXPECT_EQ(shell("TRUCKSCALE_SITE='" TS_SOURCE_DIR "/site' '" + kProgram + "' --new-site '" + demo +
                            "' --demo >/dev/null")
                          .rc,
                      0);
        }
        const std::string folder = dir.file(name);
        std::filesystem::copy(demo, folder, std::filesystem::copy_options::recursive);
        std::string text = TempDir::read(folder + "/TRUCK.INI");
        // Rewrites every path into the demo folder to the copy's folder. Only demo.size()
        // characters are replaced, so the '/' after them stays. Matching demo + "/" leaves alone a
        // name that merely starts with the demo's path.
        for (std::size_t at; (at = text.find(demo + "/")) != std::string::npos;) text.replace(at, demo.size(), folder);
        TempDir::write(folder + "/TRUCK.INI", text);
        // The role's password is pw-<name>, and the password file is told the same, so the site
        // can log in as that role.
        const Ran added = hq("--add-site " + name, "TRUCKSCALE_HQ_SITE_PASSWORD=pw-" + name);
        EXPECT_EQ(added.rc, 0) << added.err;
        const std::string role = headoffice::siteRole(name);
        EXPECT_EQ(added.out, role + "\n");
        hqtest::server().rememberPassword(role, "pw-" + name);
        ports::Profile ini(folder + "/TRUCK.INI");
        ini.writeString("HeadOffice", "Site", name);
        // From here on the site ships under name, to this test's database, as its own role rather
        // than the administrator.
        ini.writeString("HeadOffice", "Database", hqtest::conninfo(db, role));
        // The trailing slash is needed by ship, action, station and the hqtest writers, which
        // append file names directly.
        return folder + "/";
    }
    Ran ship(const std::string& folder, const std::string& args = "--once") {
        // The program runs with QT_QPA_PLATFORM unset and the demo user's password taken from
        // TRUCKSCALE_PASSWORD. args defaults to one --once run.
        return shell("env -u QT_QPA_PLATFORM TRUCKSCALE_PASSWORD=ADMIN '" + kProgram + "' '" + folder +
                     "TRUCK.INI' --ship " + args + " --user ADMIN");
    }
    Ran action(const std::string& folder, const std::string& args) {
        return shell("env -u QT_QPA_PLATFORM TRUCKSCALE_PASSWORD=ADMIN '" + kProgram + "' '" + folder + "TRUCK.INI' " +
                     args + " --user ADMIN");
    }
    // Runs a weighing station on the site to its end, expecting exit status 0 within 120 seconds,
    // and returns its lines. Callers check the last, such as "done 4 4 0"; the --in-only runs end
    // in "0 0".
    std::vector<std::string> station(const std::string& folder, const std::vector<std::string>& args) {
        std::vector<std::string> argv{kDriver, folder + "TRUCK.INI"};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::ChildProcess p(argv);
        std::vector<std::string> lines;
        EXPECT_EQ(p.finish(lines, 120), 0);
        return lines;
    }
    // Opens a new administrator connection per call, so each snapshot reads what has been
    // committed by then.
    hqtest::Snapshot ho(const std::string& name) {
        headoffice::PqConnection admin(hqtest::conninfo(db));
        return hqtest::hoSnapshot(admin, name);
    }
    // A one-line summary printed for whoever reads the test output; it asserts nothing. The
    // deleted count covers every table.
    static std::string figures(const std::string& name, const hqtest::Snapshot& s) {
        std::size_t deleted = 0, audit = 0;
        for (const auto& [t, rows] : s.deleted) deleted += rows.size();
        if (s.live.count("audit")) audit = s.live.at("audit").size();
        char b[256];
        std::snprintf(b, sizeof b,
                      "%s: %lld live weighings, W1 %lld, W2 %lld, PRICE %lld/10000, ADJ_M %lld/10000, "
                      "%zu deleted, %zu audit records",
                      name.c_str(), static_cast<long long>(s.weighings), static_cast<long long>(s.w1),
                      static_cast<long long>(s.w2), static_cast<long long>(s.price), static_cast<long long>(s.adjM),
                      deleted, audit);
        return b;
    }
};

TEST_F(HeadOfficeProgramTest, InitAndAddSiteFromTheCommandLine) {
    // Running --init twice with the same output shows that it can be repeated on an existing
    // schema.
    Ran r = hq("--init");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "schema version 2\n");
    r = hq("--init");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "schema version 2\n") << "a second run changes nothing";

    struct Case {
        std::string args, env;
        int rc;
        std::string out, errStart;
    };
    // Each row gives the arguments, an environment prefix, the exit status, the exact output and
    // the start of standard error. The rows expect 2 for a bad name or usage and 1 when no
    // password can be had.
    const Case cases[] = {
        {"--add-site East_2", "TRUCKSCALE_HQ_SITE_PASSWORD=secret", 0, "ts_site_east_2\n", ""},
        {"--add-site 'a b'", "TRUCKSCALE_HQ_SITE_PASSWORD=secret", 2, "", "truckscale-hq: site name a b:"},
        {"--add-site ABCDEFGHIJ01234567890", "TRUCKSCALE_HQ_SITE_PASSWORD=secret", 2, "", "truckscale-hq: site name"},
        {"--add-site East", "env -u TRUCKSCALE_HQ_SITE_PASSWORD", 1, "",
         "truckscale-hq: no terminal to ask the site's password on"},
        {"--add-site", "", 2, "", "usage:"},
        {"--init --add-site East", "", 2, "", "usage:"},
    };
    for (const Case& c : cases) {
        r = hq(c.args, c.env);
        EXPECT_EQ(r.rc, c.rc) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        // rfind(prefix, 0) == 0 tests that err starts with errStart; an empty errStart accepts any
        // err.
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << c.args << ": " << r.err;
    }
    // The role logs in with its password and sees the schema.
    hqtest::server().rememberPassword("ts_site_east_2", "secret");
    // The role from the first case logs in with its own password and can read ho.wdata, still
    // empty.
    headoffice::PqConnection east(hqtest::conninfo(db, "ts_site_east_2"));
    EXPECT_EQ(east.query("SELECT count(*) FROM ho.wdata").text(0, 0), "0");
}

TEST_F(HeadOfficeProgramTest, TokensFromTheCommandLineAndAServerThatStopsGracefully) {
    ASSERT_EQ(hq("--init").rc, 0);
    Ran r = hq("--new-token erp");
    ASSERT_EQ(r.rc, 0) << r.err;
    // The token is the 64 characters after the last space. The next check shows that nothing but
    // the newline follows them.
    const std::string token = r.out.substr(r.out.rfind(' ') + 1, 64);
    EXPECT_EQ(r.out.size(), r.out.rfind(' ') + 1 + 64 + 1) << "the token is the last word: " << r.out;
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    {
        headoffice::PqConnection admin(hqtest::conninfo(db));
        // The token's text must appear in no stored hash, neither within its bytes nor as the
        // whole hash in hex.
        EXPECT_EQ(admin
                      .query("SELECT count(*) FROM ho.api_tokens WHERE position(convert_to($1, 'UTF8') IN hash) > 0 "
                             "OR encode(hash, 'hex') = $1",
                             {token})
                      .text(0, 0),
                  "0")
            << "only the hash is kept";
    }
    struct Case {
        std::string args;
        int rc;
        std::string outStart, errStart;
    };
    const Case cases[] = {
        {"--new-token erp", 1, "", "truckscale-hq: a token named erp exists"},
        {"--new-token north --sites North,South", 0, "token north for the sites North South (shown only now): ", ""},
        {"--new-token bad --sites 'a b'", 2, "", "usage:"},
        {"--new-token 'a b'", 2, "", "truckscale-hq: token name a b:"},
        {"--revoke-token north", 0, "token north revoked\n", ""},
        {"--revoke-token north", 1, "", "truckscale-hq: no token named north"},
        {"--sites North --init", 2, "", "usage:"},
        {"--listen 127.0.0.1", 2, "", "truckscale-hq: --listen ADDRESS:PORT"},
        {"--listen host:8080", 2, "", "truckscale-hq: --listen ADDRESS:PORT"},
    };
    for (const Case& c : cases) {
        r = hq(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << c.args << ": " << r.out;
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << c.args << ": " << r.err;
    }

    // SIGTERM while a request is being answered (a wrong token's pause): it is answered,
    // then the program ends well.
    hqtest::Served server = hqtest::serve(kHq, hqtest::conninfo(db), dir.file("server.log"));
    // Port 0 means no listening line came within 20 seconds; the log says why.
    ASSERT_GT(server.port, 0) << TempDir::read(server.log);
    EXPECT_EQ(hqtest::httpGet(server.port, "/api/v1/sites", token).status, 200);
    int answered = 0;
    // answered is written by the thread and read only after join. SIGTERM goes out about 100 ms
    // after the thread starts its request.
    std::thread caller([&] { answered = hqtest::httpGet(server.port, "/api/v1/sites", std::string(64, 'f')).status; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.process->kill(SIGTERM);
    caller.join();
    EXPECT_EQ(answered, 401);
    // Exit status 0 and the "stopped" line show a graceful end after the answer went out.
    EXPECT_EQ(server.process->wait(), 0);
    EXPECT_NE(TempDir::read(server.log).find("truckscale-hq: stopped"), std::string::npos);
}

TEST_F(HeadOfficeProgramTest, TwoSitesShippedExactlyThroughEveryKindOfChange) {
    ASSERT_EQ(hq("--init").rc, 0);
    const std::string north = site("North"), south = site("South");
    const std::string thai = "\xca\xc7\xd1\xca\xb4\xd5";  // "สวัสดี" in code page 874

    // North: weighings in and out, trucks left in process, an edit, Thai code names,
    // audit records alike in one second.
    EXPECT_EQ(station(north, {"N", "6", "--edit", "N-2", "REMARK1", "EDITED"}).back().rfind("done 6 ", 0), 0u);
    EXPECT_EQ(station(north, {"P", "3", "--in-only"}).back(), "done 3 0 0");
    hqtest::appendRecord(north, "Company",
                         {{"CODE", Value::text("TH1")}, {"NAME", Value::text(xbase::utf8ToCp874("บริษัท สวัสดี"))}});
    hqtest::appendRecord(north, "TruckDT", {{"CODE", Value::text("80-1111")}, {"DRIVER", Value::text(thai)}});
    // Two identical audit records. The snapshots keep duplicates, so both must reach the head
    // office.
    const hqtest::Fields audit = {{"DATE", Value::date(xbase::dateFromYmd(2026, 3, 2))},
                                  {"TIME", Value::text("10:00:00")},
                                  {"DESCRIP", Value::text("SAME")}};
    hqtest::appendRecord(north, "Audit", audit);
    hqtest::appendRecord(north, "Audit", audit);
    // South: its own weighings and a Thai product.
    EXPECT_EQ(station(south, {"S", "4"}).back(), "done 4 4 0");
    hqtest::appendRecord(south, "Product", {{"CODE", Value::text("TH")}, {"NAME", Value::text(thai)}});

    // A backup of the completed weighings; then deletions and a recall at North.
    const std::string today = [] {
        char b[16];
        const std::time_t t = std::time(nullptr);
        std::strftime(b, sizeof b, "%d/%m/%Y", std::localtime(&t));
        return std::string(b);
    }();
    Ran r = action(north, "--backup " + today + " " + today + " '" + dir.file("backup.dbf") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    auto wdataRecords = [](const std::string& folder) {
        // recCount includes records marked deleted.
        return store::Table::open(folder + "WData", store::OpenMode{true, true})->recCount();
    };
    // 6 N weighings and 3 P trucks in process make records 1 to 9, the in-process ones being 7 to
    // 9.
    ASSERT_EQ(wdataRecords(north), 9u);
    // Records 1 and 8 end deleted. Record 2 is deleted and then recalled, so the head office must
    // end with it live.
    hqtest::changeRecord(north, "WData", 1, {}, 1);
    hqtest::changeRecord(north, "WData", 2, {}, 1);
    hqtest::changeRecord(north, "WData", 8, {}, 1);  // in process: not in the backup
    hqtest::changeRecord(north, "WData", 2, {}, -1);

    for (const std::string& folder : {north, south}) {
        r = ship(folder);
        EXPECT_EQ(r.rc, 0) << r.err;
    }
    // packedAway 0: nothing has been packed yet, so the head office may hold no deleted rows
    // beyond the site's.
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(north), ho("North"), 0));
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(south), ho("South"), 0));

    // A pack (FILE INDEX) that removes the deleted ones, a restore of the backup that
    // brings the completed one back; then more weighing.
    ASSERT_EQ(action(north, "--reindex").rc, 0);
    // The pack removes the two deleted records: 9 - 2 = 7.
    EXPECT_EQ(wdataRecords(north), 7u);
    r = action(north, "--restore '" + dir.file("backup.dbf") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    // The backup held the six completed weighings. Five are still present, and the deleted record
    // 1 is appended again.
    EXPECT_EQ(r.out, "appended 1, recalled 0, already present 5\n");
    EXPECT_EQ(station(north, {"Q", "2"}).back(), "done 2 2 0");

    r = ship(north);
    EXPECT_EQ(r.rc, 0) << r.err;
    const hqtest::Snapshot northSite = hqtest::siteSnapshot(north), northHo = ho("North");
    // Record 8 left the site in the pack, so one deleted wdata row may remain only at the head
    // office; the next check finds exactly one.
    EXPECT_TRUE(hqtest::sameAsSite(northSite, northHo, 1)) << "the one packed away stays, deleted";
    EXPECT_EQ(northHo.deleted.at("wdata").size(), 1u);
    // Texts follow the columnsOf order. The audit text has an empty TICKET, STAFF, OLDDATA and
    // NEWDATA, and the company name arrives in UTF-8.
    EXPECT_EQ(northHo.live.at("company").count("TH1|บริษัท สวัสดี|"), 1u);
    EXPECT_EQ(northHo.live.at("audit").count("2026-03-02|10:00:00|||SAME|||"), 2u);
    const hqtest::Snapshot southHo = ho("South");
    EXPECT_EQ(southHo.live.at("product").count("TH|สวัสดี|"), 1u);
    std::printf("%s\n%s\n", figures("North", northHo).c_str(), figures("South", southHo).c_str());

    for (const std::string& folder : {north, south}) {
        r = ship(folder);
        EXPECT_EQ(r.rc, 0) << r.err;
        // "shipped 0" shows that a run with nothing new sends nothing.
        EXPECT_EQ(r.out, "shipped 0\n") << "a second --once ships nothing";
    }
}

TEST_F(HeadOfficeProgramTest, ShipperKilledAtRandomWhileThreeStationsWeigh) {
    ASSERT_EQ(hq("--init").rc, 0);
    const std::string folder = site("Kill");
    std::vector<std::unique_ptr<testsupport::ChildProcess>> stations;
    // Three stations of 10 weighings each write the same site's tables while the shippers are
    // started and killed.
    for (const char* tag : {"X", "Y", "Z"})
        stations.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{kDriver, folder + "TRUCK.INI", tag, "10"}));
    // A fresh seed each run, printed with the failures so the timings of a failing run can be
    // told.
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    // The kills come while it connects, reads the head office, reads the tables or ships.
    std::uniform_int_distribution<int> moment(0, 250);
    int kills = 0;
    // 36 shippers in turn, each killed by SIGKILL so it cannot end what it was doing.
    while (kills < 36) {
        testsupport::ChildProcess shipper(
            {kWorker, folder, "Kill", hqtest::conninfo(db, headoffice::siteRole("Kill"))});
        // Waits up to 20 seconds for the first line; no line reads as "?" and fails.
        ASSERT_EQ(shipper.readLine(20).value_or("?"), "running");
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(rng)));
        shipper.kill(SIGKILL);
        shipper.wait();
        ++kills;
    }
    EXPECT_GT(ho("Kill").weighings, 0) << "the killed shippers shipped some";
    for (auto& s : stations) {
        std::vector<std::string> lines;
        EXPECT_EQ(s->finish(lines, 120), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "done 10 10 0");
    }
    // After the stations finish, one --once run ships whatever the kills left behind.
    const Ran r = ship(folder);
    EXPECT_EQ(r.rc, 0) << r.err << " (seed " << seed << ", " << kills << " kills)";
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(folder), ho("Kill"), 0)) << "seed " << seed;
    // 3 stations × 10 weighings = 30 live weighings.
    EXPECT_EQ(ho("Kill").weighings, 30);
    EXPECT_EQ(ship(folder).out, "shipped 0\n");
}

}  // namespace

namespace {

// A site's figures as the dashboard shows them for today, read from its own tables: the
// trucks in process, and the net weight of the weighings out today in tonnes
// ("1,234.5").
std::pair<int, std::string> todayAtSite(const std::string& folder) {
    const std::time_t t = std::time(nullptr);
    const std::tm* now = std::localtime(&t);
    // Today in local time as a day number, compared with DAYOUT's jdn.
    const std::int32_t today = xbase::dateFromYmd(now->tm_year + 1900, now->tm_mon + 1, now->tm_mday);
    auto w = store::Table::open(folder + "WData", store::OpenMode{true, true});
    int trucks = 0;
    std::int64_t net = 0;
    for (std::uint32_t r = 1; r <= w->recCount(); ++r) {
        w->goTo(r);
        if (w->deleted()) continue;
        const std::string stat = w->get("STAT").str();
        // STAT "1" counts as in process. STAT "2" adds to the net only when DAYOUT is today and
        // TMOUT is not eight blanks.
        if (stat == "1") ++trucks;
        if (stat == "2" && w->get("DAYOUT").jdn() == today && w->get("TMOUT").str() != std::string(8, ' '))
            net += std::llabs(std::llround(w->get("W1").num() - w->get("W2").num()));
    }
    // Rounds to tenths of a thousand units: a net of 1234567 gives (1234567 + 50) / 100 = 12346
    // tenths, so whole is "1234" and the result is "1,234.6".
    const std::int64_t tenths = (net + 50) / 100;
    std::string whole = std::to_string(tenths / 10);
    // Commas go in every three digits from the right: "1234567" becomes "1234,567" and then
    // "1,234,567".
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    return {trucks, whole + "." + std::to_string(tenths % 10)};
}

}  // namespace

// Headless Chromium by default; TS_DASHBOARD_BROWSER=firefox runs the same check in Firefox ESR
// (scripts/firefox-check.sh).
TEST_F(HeadOfficeProgramTest, DashboardInAHeadlessBrowserShowsBothSitesAndANewWeighingWithoutReload) {
    // The name is also passed to the check script. Any value but firefox takes the chromium path.
    const std::string browserName =
        std::getenv("TS_DASHBOARD_BROWSER") ? std::getenv("TS_DASHBOARD_BROWSER") : "chromium";
    const bool firefox = browserName == "firefox";
    const std::vector<std::string> needs = firefox
                                               ? std::vector<std::string>{"/usr/bin/firefox-esr"}
                                               : std::vector<std::string>{"/usr/bin/chromium", "/usr/bin/chromedriver"};
    for (const std::string& need : needs)
        if (!std::filesystem::exists(need)) GTEST_SKIP() << need << " is not installed (scripts/install-deps.sh)";
    const std::string module = firefox ? "websocket" : "selenium";
    // The Python module the check script needs for the chosen browser.
    if (shell("/usr/bin/python3 -c 'import " + module + "'").rc != 0)
        GTEST_SKIP() << "python3-" << module << " is not installed";
    ASSERT_EQ(hq("--init").rc, 0);
    const std::string north = site("North"), south = site("South");
    // North ends with 3 trucks in process and South with 2, as the counts checked below expect.
    EXPECT_EQ(station(north, {"N", "4"}).back().rfind("done 4 ", 0), 0u);
    EXPECT_EQ(station(north, {"P", "3", "--in-only"}).back(), "done 3 0 0");
    EXPECT_EQ(station(south, {"S", "2"}).back().rfind("done 2 ", 0), 0u);
    EXPECT_EQ(station(south, {"T", "2", "--in-only"}).back(), "done 2 0 0");
    hqtest::appendRecord(north, "Company",
                         {{"CODE", Value::text("TH1")}, {"NAME", Value::text(xbase::utf8ToCp874("บริษัท ทรายทอง"))}});
    for (const std::string& folder : {north, south}) ASSERT_EQ(ship(folder).rc, 0);

    // A reader role made as a site's role is, with its password given to the password file. The
    // web server then connects as this reader rather than as the administrator.
    const Ran reader = hq("--add-reader web", "TRUCKSCALE_HQ_SITE_PASSWORD=pw-web");
    ASSERT_EQ(reader.rc, 0) << reader.err;
    hqtest::server().rememberPassword("ts_reader_web", "pw-web");
    const Ran made = hq("--new-token dashboard");
    ASSERT_EQ(made.rc, 0) << made.err;
    // The token is the last word of the output, as the token test above shows.
    const std::string token = made.out.substr(made.out.rfind(' ') + 1, 64);
    hqtest::Served server = hqtest::serve(kHq, hqtest::conninfo(db, "ts_reader_web"), dir.file("server.log"));
    ASSERT_GT(server.port, 0) << TempDir::read(server.log);

    const auto [northTrucks, northTonnes] = todayAtSite(north);
    const auto [southTrucks, southTonnes] = todayAtSite(south);
    EXPECT_EQ(northTrucks, 3);
    EXPECT_EQ(southTrucks, 2);
    // The JSON the script is given: each site's figures for today as todayAtSite computes them,
    // and the ticket and company name of the weighing added below.
    const std::string expect = "{\"sites\": {\"North\": {\"trucks\": " + std::to_string(northTrucks) +
                               ", \"tonnes\": \"" + northTonnes +
                               "\"}, \"South\": {\"trucks\": " + std::to_string(southTrucks) + ", \"tonnes\": \"" +
                               southTonnes + "\"}}, \"new_ticket\": \"0000777777\", \"new_text\": \"บริษัท ทรายทอง\"}";
    // Screenshots go to TS_DASHBOARD_SHOTS when set, otherwise into the test folder.
    const std::string shots = std::getenv("TS_DASHBOARD_SHOTS") ? std::getenv("TS_DASHBOARD_SHOTS") : dir.file("shot");
    testsupport::ChildProcess browser(
        {"/usr/bin/python3", TS_SOURCE_DIR "/tests/headoffice/dashboard_check.py",
         "http://127.0.0.1:" + std::to_string(server.port) + "/", token, expect, shots, browserName},
        true);
    std::vector<std::string> said;
    // Reads lines, waiting up to 90 seconds for each, until READY, a line starting with FAIL, or
    // the end of output.
    for (std::optional<std::string> line; (line = browser.readLine(90));) {
        said.push_back(*line);
        if (*line == "READY" || line->rfind("FAIL", 0) == 0) break;
    }
    ASSERT_FALSE(said.empty());
    ASSERT_EQ(said.back(), "READY") << said.back();

    // A truck weighed out at North now, shipped by the program; the open page shows it.
    const std::time_t t = std::time(nullptr);
    const std::tm* now = std::localtime(&t);
    // Weighing 777777 dated today. COMPANY TH1 is the company appended above, whose name is the
    // expected new_text, and TICKET2 is the expected new_ticket.
    hqtest::Fields f = hqtest::weighing(777777, now->tm_year + 1900, now->tm_mon + 1, now->tm_mday);
    f.push_back({"COMPANY", Value::text("TH1")});
    f.push_back({"TMOUT", Value::text("12:00:00")});
    f.push_back({"TICKET2", Value::text("0000777777")});
    // Makes STAT "2" whatever weighing() gave, so the record counts as weighed out.
    for (auto& [name, value] : f)
        if (name == "STAT") value = Value::text("2");
    hqtest::appendRecord(north, "WData", f);
    const Ran shipped = ship(north);
    ASSERT_EQ(shipped.rc, 0) << shipped.err;
    // "shipped 1" shows the program shipped exactly the new weighing.
    EXPECT_EQ(shipped.out, "shipped 1\n");
    // Tells the script the weighing has been shipped, so it can look for it on the page it already
    // has open.
    browser.write("shipped\n");
    std::vector<std::string> rest;
    browser.finish(rest, 60);
    said.insert(said.end(), rest.begin(), rest.end());
    // Every line the script wrote is printed, whether the test passes or fails.
    for (const std::string& line : said) std::printf("browser: %s\n", line.c_str());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "PASS");
}
