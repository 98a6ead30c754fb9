// Two or three workstations on one weighing: this test's session and weigh-driver
// processes. An edit or a weigh-out never wipes out what another station saved meanwhile,
// a field both changed is refused with its name, a truck is weighed in once however many
// stations try at the same moment, and a per-type ticket series stays gap-free.
#include <set>

#include "ChildProcess.h"
#include "WeighingFixture.h"
#include "ports/Profile.h"
#include "xbase/Text.h"

namespace weighing::testing {
namespace {

// Fixture whose weigh-driver child processes use the same site ini as this test's session, so the
// children and the session work on the same tables.
class StationRacesTest : public WeighingTest {
protected:
    static std::vector<std::string> driverArgs(std::vector<std::string> args, const std::string& ini) {
        // Puts the driver's path and the ini ahead of each station's own arguments.
        args.insert(args.begin(), {TS_BINARY_DIR "/tools/weigh-driver/weigh-driver", ini});
        return args;
    }
    // Runs a weigh-driver station to its end; its lines of output.
    std::vector<std::string> station(const std::vector<std::string>& args) {
        // Runs the station with a 120-second limit, and it must exit with status 0.
        testsupport::ChildProcess p(driverArgs(args, site.ini));
        std::vector<std::string> lines;
        EXPECT_EQ(p.finish(lines, 120), 0);
        return lines;
    }
    // Runs stations at once, each with its own arguments; their last lines.
    std::vector<std::string> runAtOnce(const std::vector<std::vector<std::string>>& stations) {
        // All processes start before any of them is waited on, so they run at the same time. They
        // are then finished in order with a 600-second limit. A station with no output yields an
        // empty string, which keeps the results in line with the stations.
        std::vector<std::unique_ptr<testsupport::ChildProcess>> ps;
        for (const auto& args : stations)
            ps.push_back(std::make_unique<testsupport::ChildProcess>(driverArgs(args, site.ini)));
        std::vector<std::string> last;
        for (auto& p : ps) {
            std::vector<std::string> lines;
            EXPECT_EQ(p->finish(lines, 600), 0);
            last.push_back(lines.empty() ? std::string() : lines.back());
        }
        return last;
    }
    // A setting for this station and the driver stations alike.
    void setting(const char* section, const char* key, const char* value, const char* variable) {
        // The ini is written for the child stations to read, and the same variable is set in this
        // session's already loaded context.
        ports::Profile(site.ini).writeString(section, key, value);
        cx().setText(variable, value);
    }
    // The one weighing of the site (its first record), read afresh.
    std::unique_ptr<store::Table> record() {
        // A fresh open, so the read sees what other processes have committed.
        auto w = openTable("WData");
        w->goTo(1);
        return w;
    }
};

// An edit is opened here while another station weighs the same truck out. PROGETU then returns
// false with kAlreadyOut, and the other station's weigh-out stays whole, including its ticket, W2,
// day and time. REMARK1 stays blank.
TEST_F(StationRacesTest, AnEditIsRefusedWhenAnotherStationWeighedTheTruckOut) {
    weighIn("70-1234", 31000);
    session().PROEDIT();
    ASSERT_EQ(session().step(), Step::Edit);
    ASSERT_TRUE(type(Field::Remark1, "EDITED HERE"));

    EXPECT_EQ(station({"B", "0", "--weigh-out", "70-1234", "12000"}),
              (std::vector<std::string>{"saved", "done 0 1 0"}));

    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), kAlreadyOut);
    EXPECT_EQ(session().step(), Step::Browsing);
    auto w = record();
    EXPECT_EQ(w->get("STAT").str(), "2");
    EXPECT_EQ(w->get("TICKET2").str(), "0000000001") << "the out-ticket the other station drew stays on the record";
    EXPECT_EQ(w->get("W2").num(), 12000);
    EXPECT_NE(w->get("DAYOUT").jdn(), 0);
    EXPECT_NE(xbase::trimBlanks(w->get("TMOUT").str()), "");
    EXPECT_EQ(xbase::trimBlanks(w->get("REMARK1").str()), "") << "nothing of the refused edit is written";
}

// While this session holds an open weigh-out, another station corrects W1 to 30500. The weigh-out
// then keeps that correction, so the net is 30500 − 12000 = 18500, and the audit table holds the
// single correction record.
TEST_F(StationRacesTest, AWeighOutKeepsACorrectionSavedMeanwhile) {
    // Set through setting() so that auditing is on both for this session and for the driver
    // station that makes the correction.
    setting("Misc", "Audit", "Y", "CAUDITR");
    weighIn("70-1234", 31000);
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    ASSERT_EQ(session().step(), Step::WeighOut);

    EXPECT_EQ(station({"B", "0", "--edit", "70-1234", "W1", "30500"}),
              (std::vector<std::string>{"saved", "done 0 1 0"}));

    weigh(2, 12000);
    ASSERT_TRUE(session().PROGETU());
    auto w = record();
    EXPECT_EQ(w->get("STAT").str(), "2");
    EXPECT_EQ(w->get("W1").num(), 30500) << "the correction stands";
    EXPECT_EQ(w->get("W2").num(), 12000);
    EXPECT_EQ(num("NET"), 18500);
    // The audit trail shows the correction, and the data still shows it.
    auto a = openTable("Audit");
    ASSERT_EQ(a->recCount(), 1u);
    a->goTo(1);
    EXPECT_EQ(xbase::trimBlanks(a->get("DESCRIP").str()), "WEIGHT IN");
    EXPECT_EQ(xbase::trimBlanks(a->get("NEWDATA").str()), "30500");
    EXPECT_EQ(xbase::trimBlanks(a->get("STAFF").str()), "DB");
}

// Both stations edit PRICE, and the other station commits 300 first. This session's save is
// refused with a message naming PRICE, and 300 stays.
TEST_F(StationRacesTest, TwoEditsOfOneFieldRefuseTheSecondNamingTheField) {
    complete("70-1234", 31000, 12500);
    session().PROEDIT();
    ASSERT_TRUE(type(Field::Price, "262.5"));

    EXPECT_EQ(station({"B", "0", "--edit", "70-1234", "PRICE", "300"}),
              (std::vector<std::string>{"saved", "done 0 1 0"}));

    EXPECT_FALSE(session().PROGETU());
    EXPECT_NE(site.ui.lastText().find("PRICE"), std::string::npos) << site.ui.lastText();
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(record()->get("PRICE").num(), 300) << "the first save stands";
}

// The stations change different fields, so both values end up on the record and the weigh-out data
// is untouched.
TEST_F(StationRacesTest, TwoEditsOfDifferentFieldsBothStand) {
    complete("70-1234", 31000, 12500);
    session().PROEDIT();
    ASSERT_TRUE(type(Field::Remark1, "CHECKED"));

    EXPECT_EQ(station({"B", "0", "--edit", "70-1234", "PRICE", "300"}),
              (std::vector<std::string>{"saved", "done 0 1 0"}));

    ASSERT_TRUE(session().PROGETU());
    auto w = record();
    EXPECT_EQ(w->get("PRICE").num(), 300);
    EXPECT_EQ(xbase::trimBlanks(w->get("REMARK1").str()), "CHECKED");
    EXPECT_EQ(w->get("W2").num(), 12500);
}

TEST_F(StationRacesTest, ThreeStationsWeighingInTheSameTrucksTakeEachOnce) {
    constexpr int kTrucks = 60;
    session();  // builds the browse index the stations share
    // Three stations try the same 60 trucks at once. For each station the first and third counts
    // must add up to 60, and the first counts summed across the stations must also be 60, so each
    // truck is weighed in by exactly one station.
    auto done = runAtOnce({{"R", std::to_string(kTrucks), "--in-only"},
                           {"R", std::to_string(kTrucks), "--in-only"},
                           {"R", std::to_string(kTrucks), "--in-only"}});
    int in = 0;
    for (const std::string& d : done) {
        int i = 0, o = 0, r = 0;
        ASSERT_EQ(std::sscanf(d.c_str(), "done %d %d %d", &i, &o, &r), 3) << d;
        EXPECT_EQ(i + r, kTrucks);
        in += i;
    }
    EXPECT_EQ(in, kTrucks) << "each truck weighed in by one station";
    auto w = openTable("WData");
    EXPECT_EQ(w->recCount(), static_cast<std::uint32_t>(kTrucks));
    std::set<std::string> trucks, tickets;
    for (w->goTo(1); !w->eof(); w->skip(1)) {
        EXPECT_EQ(w->get("STAT").str(), "1");
        EXPECT_TRUE(trucks.insert(w->get("TRUCK").str()).second) << "in process twice: " << w->get("TRUCK").str();
        tickets.insert(w->get("TICKET1").str());
    }
    // There are as many distinct in-tickets as records, so no ticket was drawn twice.
    EXPECT_EQ(tickets.size(), w->recCount());
}

TEST_F(StationRacesTest, APerTypeSeriesIsGapFreeUnderThreeStations) {
    constexpr int kPerStation = 40;
    {
        // Both counters at 0: the numbers come from the type (T01 starts at 500 and 700).
        store::OpenMode m;
        // The counters are reset through a non-shared open before any session or station touches
        // the table.
        m.shared = false;
        auto c = store::Table::open(site.folder() + "consec", m);
        for (std::uint32_t r = 1; r <= 2; ++r) {
            c->goTo(r);
            c->put("CODE", Value::text("0"));
        }
        c->close();
    }
    session();
    const std::string n = std::to_string(kPerStation);
    auto done = runAtOnce({{"P0", n, "--type", "T01"}, {"P1", n, "--type", "T01"}, {"P2", n, "--type", "T01"}});
    // Each station weighs its 40 T01 trucks both in and out, with a third count of 0.
    for (const std::string& d : done) EXPECT_EQ(d, "done " + n + " " + n + " 0");

    auto w = openTable("WData");
    ASSERT_EQ(w->recCount(), 3u * kPerStation);
    std::set<int> in, out;
    for (w->goTo(1); !w->eof(); w->skip(1)) {
        in.insert(std::stoi(w->get("TICKET1").str()));
        out.insert(std::stoi(w->get("TICKET2").str()));
    }
    ASSERT_EQ(in.size(), 3u * kPerStation) << "no in-ticket twice";
    ASSERT_EQ(out.size(), 3u * kPerStation) << "no out-ticket twice";
    // With 120 tickets in each set and no duplicates, the ends 500–619 and 700–819 show the series
    // has no gap.
    EXPECT_EQ(*in.begin(), 500);
    EXPECT_EQ(*in.rbegin(), 500 + 3 * kPerStation - 1) << "no gap";
    EXPECT_EQ(*out.begin(), 700);
    EXPECT_EQ(*out.rbegin(), 700 + 3 * kPerStation - 1);
    auto t = openTable("Cartype");
    t->goTo(1);
    // Cartype's first record ends at 620 and 820, one past the last ticket of each series.
    EXPECT_EQ(t->get("QIN").num(), 500 + 3 * kPerStation);
    EXPECT_EQ(t->get("QOUT").num(), 700 + 3 * kPerStation);
}

}  // namespace
}  // namespace weighing::testing
