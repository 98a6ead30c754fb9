// A caller killed in the middle of a pull (kill -9, in a process of its own) leaves only
// whole records that are taken as real, with both weighing indexes sound, and the next
// pull completes. Real time: the caller waits its whole seconds.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include "ChildProcess.h"
#include "LinkData.h"
#include "LinkRun.h"
#include "LinkSite.h"
#include "link/PullSession.h"
#include "platform/SystemPortFactory.h"
#include "store/IndexCheck.h"
#include "store/Schemas.h"
#include "store/Table.h"

using namespace datalink;
using namespace linktest;

TEST(LinkKill, KilledCallerLeavesWholeRecordsAndTheNextPullCompletes) {
    const std::int32_t march1 = day(2022, 3, 1);
    ports::SystemClock hostClock, callerClock;
    LinkSite host{hostClock}, caller{callerClock};
    fillHost(host.cx, march1, 400);
    withTable(caller.cx, 1, [&](store::Table& t) { addRow(t, weighing(march1, 5000)); });
    const Snapshot hostData = snapshot(host.cx, march1, march1);
    const Snapshot before = snapshot(caller.cx, march1, march1);

    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    termios t{};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
    {
        MasterPortFactory hostPorts(master);
        HostThread hosting(host.cx, hostPorts);
        ASSERT_TRUE(hosting.ready());

        testsupport::ChildProcess worker({TS_BINARY_DIR "/tests/link/link_pull_worker", caller.dir.file("TRUCK.INI"),
                                          device, "ADMIN", "SECRET", "01/03/2022", "01/03/2022", "111111111"},
                                         true);
        const std::string pid = worker.waitFor("pid ", 10);
        ASSERT_FALSE(pid.empty());
        ASSERT_FALSE(worker.waitFor("wait READING  FILE  1-150", 30).empty());
        ::kill(std::stoi(pid.substr(4)), SIGKILL);
        // The host sees the line gone and waits for the next call.
        ASSERT_TRUE(hosting.shows("WAITING FOR CLIENT !", hosting.statuses().size()));

        // Every weighing there is either the caller's own or a whole copy of the host's.
        std::size_t received = 0;
        for (const auto& [key, line] : linesOf(caller.cx, 1, 0, 0x7fffffff, true)) {
            auto h = hostData.at(1).find(key);
            if (h != hostData.at(1).end()) {
                EXPECT_EQ(line, h->second);
                ++received;
            } else {
                EXPECT_EQ(line, before.at(1).at(key));
            }
        }
        EXPECT_GE(received, 150u);
        EXPECT_LT(received, hostData.at(1).size());
        withTable(caller.cx, 1, [&](store::Table& w) {
            for (int order = 1; order <= w.orderCount(); ++order) {
                store::IndexCheckResult r = store::checkIndex(w, order);
                EXPECT_TRUE(r.ok) << (r.problems.empty() ? "" : r.problems.front());
                EXPECT_EQ(r.entries, w.recCount());
            }
        });

        // The next pull brings the rest.
        platform::SystemPortFactory callerPorts({"", device, "", ""});
        PullSession pull(caller.cx, callerPorts);
        EXPECT_TRUE(pull.FILEPULL({"ADMIN", "SECRET", march1, march1, "111111111", ""}));
        EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
        expectPulled(hostData, before, snapshot(caller.cx, march1, march1));
    }
    ::close(master);
}
