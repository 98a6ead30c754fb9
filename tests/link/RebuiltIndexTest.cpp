// A site whose weighing index wdata2.ntx was built again, by the weighing screen's
// opening or by an outside tool that wrote its key with the table's alias
// ("wdata->dayin"), still serves pulls and takes them: the link opens WDATA under an
// alias of its own, and the key must read the table's own fields whatever its alias.
// Two sites over TCP, the host listening; clocks ten times faster than real time.
#include <gtest/gtest.h>

#include <filesystem>

#include "LinkData.h"
#include "LinkRun.h"
#include "LinkSite.h"
#include "link/PullSession.h"
#include "platform/ListenPort.h"
#include "platform/SystemPortFactory.h"
#include "store/Table.h"
#include "weighing/WeighingSession.h"

using namespace datalink;
using namespace linktest;
using xbase::Value;

namespace {

const std::int32_t kMarch1 = day(2022, 3, 1);
const std::int32_t kMarch10 = day(2022, 3, 10);

// The key of wdata2 as sites have it from before: every field named through the alias.
constexpr const char* kAliasKey = "dtos(wdata->dayin)+wdata->tmin+wdata->ticket1";

enum class RebuiltBy { WeighingScreen, OutsideTool };

std::string nameOf(const ::testing::TestParamInfo<RebuiltBy>& p) {
    return p.param == RebuiltBy::WeighingScreen ? "WeighingScreen" : "OutsideTool";
}

// wdata2.ntx of the site removed and built again.
void rebuildBrowseIndex(LinkSite& site, RebuiltBy how) {
    const std::string folder = site.dir.path() + "/";
    site.cx.areas().closeAll();
    ASSERT_TRUE(std::filesystem::remove(folder + "wdata2.ntx"));
    if (how == RebuiltBy::WeighingScreen) {
        weighing::WeighingSession screen(site.cx, weighing::WeighingPorts{});
        ASSERT_TRUE(screen.open());
        screen.close();
    } else {
        auto t = store::Table::open(folder + "WData", store::OpenMode{false, false});
        t->addIndex(folder + "wdata");
        t->createIndex(folder + "wdata2", kAliasKey);
        t->close();
        auto check = store::Table::open(folder + "WData", store::OpenMode{true, true});
        check->addIndex(folder + "wdata2");
        ASSERT_EQ(check->index(1).header().keyExpr, kAliasKey);  // the text the file carries
    }
    ASSERT_TRUE(std::filesystem::exists(folder + "wdata2.ntx"));
}

// A free local port for a listening host.
int freePort() {
    auto probe = platform::ListenPort::open("tcp-listen://127.0.0.1:0");
    return probe ? probe->localPort() : 0;
}

std::array<std::string, 4> onCom2(const std::string& device) { return {"", device, "", ""}; }

// `caller` pulls every data set of `first`..`last` from `host` over TCP.
void expectPull(LinkSite& host, LinkSite& caller, std::int32_t first, std::int32_t last) {
    const Snapshot hostData = snapshot(host.cx, first, last);
    const Snapshot before = snapshot(caller.cx, first, last);
    const int port = freePort();
    ASSERT_NE(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    platform::SystemPortFactory hostPorts(onCom2("tcp-listen://" + address));
    platform::SystemPortFactory callerPorts(onCom2("tcp://" + address));
    HostThread hosting(host.cx, hostPorts);
    ASSERT_TRUE(hosting.ready());
    PullSession pull(caller.cx, callerPorts);
    ASSERT_TRUE(pull.FILEPULL(PullRequest{"admin", "secret", first, last, "111111111", ""}));
    ASSERT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    expectPulled(hostData, before, snapshot(caller.cx, first, last));
}

struct RebuiltIndexTest : ::testing::TestWithParam<RebuiltBy> {
    FastClock rebuiltClock, otherClock;
    LinkSite rebuilt{rebuiltClock}, other{otherClock};
};

}  // namespace

TEST_P(RebuiltIndexTest, PullsFromTheSiteAndToIt) {
    fillHost(rebuilt.cx, kMarch1, 40);
    fillHost(other.cx, kMarch10, 30);
    // Both sites' data have the same trucks in process, which a pull refuses (a second
    // record in process of a truck): the other site's weighings are all completed.
    withTable(other.cx, 1, [](store::Table& t) {
        for (t.setOrder(0), t.goTop(); !t.eof(); t.skip()) {
            if (t.get("STAT").textOrEmpty() != "1") continue;
            ASSERT_TRUE(t.lockCurrent());
            t.put("STAT", Value::text("2"));
            t.put("DAYOUT", t.get("DAYIN"));
            t.unlock();
        }
    });
    rebuildBrowseIndex(rebuilt, GetParam());
    {
        SCOPED_TRACE("pulled from the site");
        expectPull(rebuilt, other, kMarch1, kMarch1);
    }
    {
        SCOPED_TRACE("pulled to the site");
        expectPull(other, rebuilt, kMarch10, kMarch10);
    }
    // The site's own opening still browses in the rebuilt order.
    weighing::WeighingSession screen(rebuilt.cx, weighing::WeighingPorts{});
    ASSERT_TRUE(screen.open());
    screen.PROBOTTOM();
    EXPECT_EQ(rebuilt.cx.text("CSAY19"), "0000000023");  // the latest weigh-in of the 10th, 13:59
    screen.close();
}

INSTANTIATE_TEST_SUITE_P(Wdata2, RebuiltIndexTest, ::testing::Values(RebuiltBy::WeighingScreen, RebuiltBy::OutsideTool),
                         nameOf);
