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
#include "ports/Profile.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace {

using testsupport::TempDir;
using xbase::Value;

const std::string kProgram = TS_BINARY_DIR "/app/truckscale";
const std::string kHq = TS_BINARY_DIR "/tools/truckscale-hq/truckscale-hq";
const std::string kDriver = TS_BINARY_DIR "/tools/weigh-driver/weigh-driver";
const std::string kWorker = TS_BINARY_DIR "/tools/ship-driver/ship-driver";

struct Ran {
    int rc;
    std::string out, err;
};

class HeadOfficeProgramTest : public ::testing::Test {
protected:
    TempDir dir{"ts-hq-program"};
    std::string db;

    void SetUp() override {
        HQ_REQUIRE_SERVER();
        db = hqtest::freshDatabase();
    }

    Ran shell(const std::string& command) {
        const std::string err = dir.file("stderr.txt");
        const testsupport::CommandResult r = testsupport::runCommand(command + " 2>'" + err + "' </dev/null");
        return Ran{r.status, r.output, TempDir::read(err)};
    }
    Ran hq(const std::string& args, const std::string& env = {}) {
        return shell(env + " '" + kHq + "' --database '" + hqtest::conninfo(db) + "' " + args);
    }
    // A demo site (its user ADMIN, password ADMIN) shipping as `name`: a copy of one
    // made for the whole program, its paths set to the copy's folder.
    std::string site(const std::string& name) {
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
        for (std::size_t at; (at = text.find(demo + "/")) != std::string::npos;) text.replace(at, demo.size(), folder);
        TempDir::write(folder + "/TRUCK.INI", text);
        const Ran added = hq("--add-site " + name, "TRUCKSCALE_HQ_SITE_PASSWORD=pw-" + name);
        EXPECT_EQ(added.rc, 0) << added.err;
        const std::string role = headoffice::siteRole(name);
        EXPECT_EQ(added.out, role + "\n");
        hqtest::server().rememberPassword(role, "pw-" + name);
        ports::Profile ini(folder + "/TRUCK.INI");
        ini.writeString("HeadOffice", "Site", name);
        ini.writeString("HeadOffice", "Database", hqtest::conninfo(db, role));
        return folder + "/";
    }
    Ran ship(const std::string& folder, const std::string& args = "--once") {
        return shell("env -u QT_QPA_PLATFORM TRUCKSCALE_PASSWORD=ADMIN '" + kProgram + "' '" + folder +
                     "TRUCK.INI' --ship " + args + " --user ADMIN");
    }
    Ran action(const std::string& folder, const std::string& args) {
        return shell("env -u QT_QPA_PLATFORM TRUCKSCALE_PASSWORD=ADMIN '" + kProgram + "' '" + folder + "TRUCK.INI' " +
                     args + " --user ADMIN");
    }
    std::vector<std::string> station(const std::string& folder, const std::vector<std::string>& args) {
        std::vector<std::string> argv{kDriver, folder + "TRUCK.INI"};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::ChildProcess p(argv);
        std::vector<std::string> lines;
        EXPECT_EQ(p.finish(lines, 120), 0);
        return lines;
    }
    hqtest::Snapshot ho(const std::string& name) {
        headoffice::PqConnection admin(hqtest::conninfo(db));
        return hqtest::hoSnapshot(admin, name);
    }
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
    Ran r = hq("--init");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "schema version 1\n");
    r = hq("--init");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "schema version 1\n") << "a second run changes nothing";

    struct Case {
        std::string args, env;
        int rc;
        std::string out, errStart;
    };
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
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << c.args << ": " << r.err;
    }
    // The role logs in with its password and sees the schema.
    hqtest::server().rememberPassword("ts_site_east_2", "secret");
    headoffice::PqConnection east(hqtest::conninfo(db, "ts_site_east_2"));
    EXPECT_EQ(east.query("SELECT count(*) FROM ho.wdata").text(0, 0), "0");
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
        return store::Table::open(folder + "WData", store::OpenMode{true, true})->recCount();
    };
    ASSERT_EQ(wdataRecords(north), 9u);
    hqtest::changeRecord(north, "WData", 1, {}, 1);
    hqtest::changeRecord(north, "WData", 2, {}, 1);
    hqtest::changeRecord(north, "WData", 8, {}, 1);  // in process: not in the backup
    hqtest::changeRecord(north, "WData", 2, {}, -1);

    for (const std::string& folder : {north, south}) {
        r = ship(folder);
        EXPECT_EQ(r.rc, 0) << r.err;
    }
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(north), ho("North"), 0));
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(south), ho("South"), 0));

    // A pack (FILE INDEX) that removes the deleted ones, a restore of the backup that
    // brings the completed one back; then more weighing.
    ASSERT_EQ(action(north, "--reindex").rc, 0);
    EXPECT_EQ(wdataRecords(north), 7u);
    r = action(north, "--restore '" + dir.file("backup.dbf") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "appended 1, recalled 0, already present 5\n");
    EXPECT_EQ(station(north, {"Q", "2"}).back(), "done 2 2 0");

    r = ship(north);
    EXPECT_EQ(r.rc, 0) << r.err;
    const hqtest::Snapshot northSite = hqtest::siteSnapshot(north), northHo = ho("North");
    EXPECT_TRUE(hqtest::sameAsSite(northSite, northHo, 1)) << "the one packed away stays, deleted";
    EXPECT_EQ(northHo.deleted.at("wdata").size(), 1u);
    EXPECT_EQ(northHo.live.at("company").count("TH1|บริษัท สวัสดี|"), 1u);
    EXPECT_EQ(northHo.live.at("audit").count("2026-03-02|10:00:00|||SAME|||"), 2u);
    const hqtest::Snapshot southHo = ho("South");
    EXPECT_EQ(southHo.live.at("product").count("TH|สวัสดี|"), 1u);
    std::printf("%s\n%s\n", figures("North", northHo).c_str(), figures("South", southHo).c_str());

    for (const std::string& folder : {north, south}) {
        r = ship(folder);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, "shipped 0\n") << "a second --once ships nothing";
    }
}

TEST_F(HeadOfficeProgramTest, ShipperKilledAtRandomWhileThreeStationsWeigh) {
    ASSERT_EQ(hq("--init").rc, 0);
    const std::string folder = site("Kill");
    std::vector<std::unique_ptr<testsupport::ChildProcess>> stations;
    for (const char* tag : {"X", "Y", "Z"})
        stations.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{kDriver, folder + "TRUCK.INI", tag, "10"}));
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    // The kills come while it connects, reads the head office, reads the tables or ships.
    std::uniform_int_distribution<int> moment(0, 250);
    int kills = 0;
    while (kills < 36) {
        testsupport::ChildProcess shipper(
            {kWorker, folder, "Kill", hqtest::conninfo(db, headoffice::siteRole("Kill"))});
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
    const Ran r = ship(folder);
    EXPECT_EQ(r.rc, 0) << r.err << " (seed " << seed << ", " << kills << " kills)";
    EXPECT_TRUE(hqtest::sameAsSite(hqtest::siteSnapshot(folder), ho("Kill"), 0)) << "seed " << seed;
    EXPECT_EQ(ho("Kill").weighings, 30);
    EXPECT_EQ(ship(folder).out, "shipped 0\n");
}

}  // namespace
