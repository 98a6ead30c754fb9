// The shipper in this process against a private server: a site's changes of every kind
// arrive exactly once, a table another station holds is read later, a server that goes
// away mid-shipment costs nothing, and a save is noticed within two seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "HqServer.h"
#include "HqSite.h"
#include "TestContext.h"
#include "headoffice/Shipper.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;

const std::string kThai = "\xca\xc7\xd1\xca\xb4\xd5";  // "สวัสดี" in code page 874

// The shipper connects with the site's own role, not the admin's, so the server's per-site limits
// apply to every write it makes. Each table schema maps to a file in the site folder.
class ShipperTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    std::string db;
    std::unique_ptr<headoffice::PqConnection> admin;
    std::unique_ptr<headoffice::Shipper> shipper;

    void SetUp() override {
        HQ_REQUIRE_SERVER();
        db = hqtest::freshDatabase();
        admin = std::make_unique<headoffice::PqConnection>(hqtest::conninfo(db));
        headoffice::initSchema(*admin);
        const std::string role = hqtest::addSite(*admin, "North-1");
        shipper = std::make_unique<headoffice::Shipper>(
            "North-1", hqtest::conninfo(db, role),
            [this](const store::TableSchema& t) { return site.folder() + t.name; }, site.cx.areas());
    }

    // Fails the test if once returns nonzero, showing why. The counts expected after each call
    // treat shippedTotal as the rows shipped by that call alone: 14, then 4, then 2.
    std::size_t shipOnce() {
        std::string why;
        EXPECT_EQ(shipper->once(why, 20), 0) << why;
        return shipper->shippedTotal;
    }
    hqtest::Snapshot ho() { return hqtest::hoSnapshot(*admin, "North-1"); }
    hqtest::Snapshot here() { return hqtest::siteSnapshot(site.folder()); }
    // Parses the first cell of the result as a number. It suits only queries that return a single
    // count.
    long count(const std::string& sql) { return std::stol(std::string(admin->query(sql).text(0, 0))); }
};

TEST_F(ShipperTest, EveryKindOfChangeArrivesOnceAndAPackKeepsHistory) {
    std::vector<std::uint32_t> rec;
    for (int n = 1; n <= 12; ++n) rec.push_back(hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(n)));
    hqtest::appendRecord(site.folder(), "Company", {{"CODE", Value::text("C001")}, {"NAME", Value::text(kThai)}});
    hqtest::appendRecord(site.folder(), "Product", {{"CODE", Value::text("P1")}, {"NAME", Value::text("Sand")}});
    // Twelve weighings, one company and one product make the 14 rows of the first pass.
    EXPECT_EQ(shipOnce(), 14u);
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 0));
    EXPECT_EQ(admin->query("SELECT name FROM ho.company WHERE site = 'North-1' AND code = 'C001'").text(0, 0), "สวัสดี");
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE dayin = '2024-03-05' AND w1 = 9703 AND truck = '71-7919'"), 1);

    // Out-weighed, edited, deleted, deleted and recalled; a new one.
    hqtest::changeRecord(site.folder(), "WData", rec[2], {{"STAT", Value::text("2")}, {"W2", Value::integer(7000)}});
    hqtest::changeRecord(site.folder(), "WData", rec[4], {{"REMARK1", Value::text("edited")}});
    hqtest::changeRecord(site.folder(), "WData", rec[5], {}, 1);
    hqtest::changeRecord(site.folder(), "WData", rec[6], {}, 1);
    // Four records changed: one out-weighed, one edited, two marked deleted. The last argument of
    // changeRecord marks a record deleted with 1 and recalls it with -1.
    EXPECT_EQ(shipOnce(), 4u);
    hqtest::changeRecord(site.folder(), "WData", rec[6], {}, -1);
    hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(13));
    EXPECT_EQ(shipOnce(), 2u);
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 0));

    // A pack removes the deleted one from the site; the head office keeps it, deleted.
    hqtest::changeRecord(site.folder(), "WData", rec[7], {}, 1);
    hqtest::packTable(site.folder(), "WData");
    EXPECT_EQ(shipOnce(), 1u) << "deleted and packed away before it was shipped: one row marked deleted";
    // The third argument counts head office rows the site no longer has. Here there are two:
    // rec[5] and rec[7], both deleted and then packed away at the site.
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 2));
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE deleted"), 2);
    EXPECT_EQ(shipOnce(), 0u) << "nothing changed: nothing shipped";
}

TEST_F(ShipperTest, AnIdentityChangedOrRepeatedAfterAFirstReading) {
    const std::uint32_t first = hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(1));
    hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(2));
    EXPECT_EQ(shipOnce(), 2u);
    // A known record given another ticket: a new row, the old one deleted.
    hqtest::changeRecord(site.folder(), "WData", first, {{"TICKET1", Value::text("0000000099")}});
    // A new ticket gives a new identity, so the record ships as a new row and its old row is
    // marked deleted, making two.
    EXPECT_EQ(shipOnce(), 2u);
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE deleted AND ticket1 = '0000000001'"), 1);
    // A second record of the identity of one known: a row of its own.
    hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(2));
    EXPECT_EQ(shipOnce(), 1u);
    // Weighing 2 appended again repeats a known identity, so it gets its own row with dup 1 rather
    // than overwriting the first.
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE ticket1 = '0000000002' AND dup = 1 AND NOT deleted"), 1);
    // Record 3 is that repeat, the third appended. Its change reaches only the dup 1 row.
    hqtest::changeRecord(site.folder(), "WData", 3, {{"W1", Value::integer(4321)}});
    EXPECT_EQ(shipOnce(), 1u);
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE w1 = 4321 AND dup = 1"), 1);
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 1));
}

TEST_F(ShipperTest, EqualAuditRecordsOfOneSecondAreEachOneRow) {
    const hqtest::Fields audit = {{"DATE", Value::date(xbase::dateFromYmd(2024, 3, 5))},
                                  {"TIME", Value::text("10:00:00")},
                                  {"TICKET", Value::text("0000000001")},
                                  {"STAFF", Value::text("ADMIN")},
                                  {"DESCRIP", Value::text("EDIT W1")}};
    // The audit identity is the whole record, so three equal records share one identity and are
    // told apart only by dup.
    for (int i = 0; i < 3; ++i) hqtest::appendRecord(site.folder(), "Audit", audit);
    EXPECT_EQ(shipOnce(), 3u);
    EXPECT_EQ(count("SELECT count(*) FROM ho.audit WHERE NOT deleted"), 3);
    hqtest::appendRecord(site.folder(), "Audit", audit);
    EXPECT_EQ(shipOnce(), 1u) << "the fourth alike is a new record, the others known";
    EXPECT_EQ(count("SELECT count(*) FROM ho.audit WHERE NOT deleted"), 4);
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 0));
}

TEST_F(ShipperTest, ARestoredFileIsReadAgainWhole) {
    for (int n = 1; n <= 5; ++n) hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(n));
    EXPECT_EQ(shipOnce(), 5u);
    // An older copy of the table put back (another file in its place): two weighings of
    // it are gone, one differs.
    const std::string older = site.dir.file("older");
    std::filesystem::create_directories(older);
    store::createTable(store::schemaOf("WData"), older + "/");
    // The older file holds weighings 1, 2 and 4. Its third record, weighing 4, then gets W1 = 1,
    // so against the shipped five, weighings 3 and 5 are gone and 4 differs: three rows.
    for (int n : {1, 2, 4}) hqtest::appendRecord(older + "/", "WData", hqtest::weighing(n));
    hqtest::changeRecord(older + "/", "WData", 3, {{"W1", Value::integer(1)}});
    // The rename puts a different file under the table's name, which this pass must read again in
    // full.
    std::filesystem::rename(older + "/WData.dbf", site.folder() + "WData.dbf");
    EXPECT_EQ(shipOnce(), 3u);
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 2));
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata WHERE deleted"), 2);
}

TEST_F(ShipperTest, ATableHeldAloneIsReadWhenItIsFree) {
    hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(1));
    {
        // While this handle stays open, the pass counts WData as busy and ships nothing from it.
        // Once the handle goes out of scope, the next pass ships the waiting record.
        auto alone = store::Table::open(site.folder() + "WData", store::OpenMode{false, false});
        const headoffice::PassResult r = shipper->pass();
        EXPECT_EQ(r.busyTables, 1u);
        EXPECT_EQ(count("SELECT count(*) FROM ho.wdata"), 0);
    }
    EXPECT_EQ(shipper->pass().shipped, 1u);
}

TEST_F(ShipperTest, ServerGoneMidShipmentLeavesTheHeadOfficeExact) {
    {
        const store::TableSchema& s = store::schemaOf("WData");
        auto t = store::Table::open(site.folder() + s.name, store::OpenMode{false, false});
        // All 10000 records go into one open table and are closed once, so the shipper meets the
        // whole table in a single pass.
        for (int n = 1; n <= 10000; ++n) {
            t->append();
            for (const auto& [name, value] : hqtest::weighing(n, 2024, 1 + n % 12, 1 + n % 28)) t->put(name, value);
        }
        t->close();
    }
    // Small batches make many commits, so the server can be killed after some batches are
    // committed and before the rest.
    shipper->batchRows = 250;
    std::atomic<int> rc{-1};
    std::string why;
    std::thread ship([&] { rc = shipper->once(why, 60); });
    // Once part of it is committed, the server stops as in a crash and comes back.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until 1000 rows are committed, or 30 seconds pass, before stopping the server.
    while (count("SELECT count(*) FROM ho.wdata") < 1000 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The admin connection is dropped before the kill, and a new one is opened after the restart.
    admin.reset();
    hqtest::server().kill();
    ASSERT_TRUE(hqtest::server().start()) << hqtest::server().why();
    ship.join();
    EXPECT_EQ(rc, 0) << why;
    admin = std::make_unique<headoffice::PqConnection>(hqtest::conninfo(db));
    EXPECT_TRUE(hqtest::sameAsSite(here(), ho(), 0));
    // Exactly 10000 rows and an empty next pass show that the batches committed before the crash
    // were neither lost nor shipped twice.
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata"), 10000);
    EXPECT_EQ(shipOnce(), 0u);
}

TEST_F(ShipperTest, ASaveIsAtTheHeadOfficeWithinTwoSeconds) {
    std::atomic<bool> stop{false};
    // run polls every 250 until stop is set, so the shipper notices saves on its own while this
    // thread measures.
    std::thread running([&] { shipper->run(stop, 250); });
    std::vector<double> seconds;
    for (int n = 1; n <= 3; ++n) {
        // Spread over more than the settling time of the table's last change.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto saved = std::chrono::steady_clock::now();
        hqtest::appendRecord(site.folder(), "WData", hqtest::weighing(n));
        // Polls every 10 ms until the nth row is committed, giving up after 10 seconds so a
        // stalled shipper still ends the test.
        while (count("SELECT count(*) FROM ho.wdata") < n &&
               std::chrono::steady_clock::now() - saved < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count());
    }
    stop = true;
    running.join();
    std::sort(seconds.begin(), seconds.end());
    // With three timings sorted, seconds[1] is the median, so one slow save alone cannot fail the
    // test.
    EXPECT_LT(seconds[1], 2.0) << "median from save to committed row";
    EXPECT_EQ(count("SELECT count(*) FROM ho.wdata"), 3);
}

}  // namespace
