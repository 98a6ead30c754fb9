// Four workstations weighing at once on one site: every weighing completed, each ticket
// series gap-free without duplicates, both indexes sound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestContext.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "weighing/WeighingSession.h"

namespace {

// 4 stations * 250 weighings gives 1000 records and 1000 tickets in each series.
constexpr int kStations = 4;
constexpr int kPerStation = 250;

TEST(WeighingMultiProcess, FourStationsTakeGapFreeTicketNumbers) {
    testsupport::SiteContext site(true);
    {
        // An exclusive open seeds the two consec rows with CODE "1" before any station runs.
        store::OpenMode m;
        m.shared = false;
        auto t = store::Table::open(site.folder() + "consec", m);
        for (int i = 0; i < 2; ++i) {
            t->append();
            t->put("CODE", xbase::Value::text("1"));
        }
        t->close();
    }
    {
        // The first opening builds the browse index; the stations then share it.
        weighing::WeighingSession s(site.cx, {});
        // One session is opened and closed here first, so that the browse index exists before the
        // stations share it.
        ASSERT_TRUE(s.open());
    }
    std::vector<std::unique_ptr<testsupport::ChildProcess>> stations;
    for (int i = 0; i < kStations; ++i)
        stations.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{TS_BINARY_DIR "/tools/weigh-driver/weigh-driver", site.ini,
                                     "S" + std::to_string(i), std::to_string(kPerStation)}));
    for (auto& p : stations) {
        ASSERT_TRUE(p->started());
        // Each station must report "done 250 250 0" within the timeout of 600 and exit with 0.
        EXPECT_EQ(p->readLine(600), "done 250 250 0");
        EXPECT_EQ(p->wait(), 0);
    }

    store::OpenMode m;
    auto w = store::Table::open(site.folder() + "WData", m);
    ASSERT_EQ(w->recCount(), static_cast<std::uint32_t>(kStations * kPerStation));
    std::set<std::string> in, out, trucks;
    // Every record must be completed, and its in-ticket, out-ticket and truck are gathered into
    // sets, where duplicates collapse.
    for (w->goTo(1); !w->eof(); w->skip(1)) {
        EXPECT_EQ(w->get("STAT").str(), "2");
        in.insert(w->get("TICKET1").str());
        out.insert(w->get("TICKET2").str());
        trucks.insert(w->get("TRUCK").str());
    }
    EXPECT_EQ(trucks.size(), 1000u) << "each truck weighed once";
    ASSERT_EQ(in.size(), 1000u) << "no duplicate in-ticket";
    ASSERT_EQ(out.size(), 1000u) << "no duplicate out-ticket";
    EXPECT_EQ(*in.begin(), "0000000001");
    // 1000 distinct tickets running from "0000000001" to "0000001000" leave no room for a gap.
    EXPECT_EQ(*in.rbegin(), "0000001000") << "no gap";
    EXPECT_EQ(*out.begin(), "0000000001");
    EXPECT_EQ(*out.rbegin(), "0000001000");
    // The table is closed before tsdb checks the file and its indexes.
    w.reset();

    testsupport::ChildProcess check({TS_BINARY_DIR "/tools/tsdb/tsdb", "check", site.folder() + "WData",
                                     site.folder() + "WData", site.folder() + "wdata2"});
    std::string line, all;
    for (const std::string& l : check.readAll(120)) all += l + "\n";
    EXPECT_EQ(check.wait(), 0) << all;
}

}  // namespace
