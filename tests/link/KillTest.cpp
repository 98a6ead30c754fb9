// A caller killed in the middle of a pull (kill -9, in a process of its own) leaves only
// whole records that are taken as real, with both weighing indexes sound, and the next
// pull completes. Real time: the caller waits its whole seconds. And the merge alone,
// stopped at each of a spread of its writes, never leaves a blank or half-written record.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <map>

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

// The merge stopped at its Nth write to a table or index file, for a spread of N from the
// first appended weighing to the last code table: whatever was on the way (a new record
// drawn but not written, an overwrite, an index page) is whole or absent once the site is
// opened again, no blank record is left to be taken for a weighing, and a merge of the
// same lines then brings the site to exactly what a complete pull gives.
TEST(LinkKill, MergeStoppedAtAnyWriteLeavesNoBlankRecord) {
    const std::int32_t march1 = day(2022, 3, 1);
    ports::SystemClock clock;
    LinkSite host{clock};
    fillHost(host.cx, march1, 12);
    const Snapshot hostData = snapshot(host.cx, march1, march1);
    std::string lines;
    for (const auto& [type, records] : hostData)
        for (const auto& [key, line] : records) lines += line;
    const std::string linesFile = host.dir.file("lines.txt");
    { std::ofstream(linesFile, std::ios::binary) << lines; }
    const std::string worker = TS_BINARY_DIR "/tests/link/link_merge_worker";
    auto run = [&](LinkSite& site, const std::string& fault) {
        return testsupport::runCommand("exec env TS_FAULT=" + fault + " '" + worker + "' '" +
                                       site.dir.file("TRUCK.INI") + "' '" + linesFile + "'");
    };
    // A caller with a weighing of its own and its own copy of one of the host's, deleted.
    auto makeCaller = [&](LinkSite& site) {
        withTable(site.cx, 1, [&](store::Table& t) {
            addRow(t, weighing(march1, 5000));
            Row old = weighing(march1, 3);
            old.emplace_back("TRUCK", xbase::Value::text("OLD LOCAL COPY"));
            addRow(t, old, true);
        });
    };

    long writes = 0;
    {
        LinkSite counted{clock};
        makeCaller(counted);
        testsupport::CommandResult r = run(counted, "count");
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.output.rfind("writes ", 0), 0u) << r.output;
        writes = std::stol(r.output.substr(7));
    }
    ASSERT_GT(writes, 20);
    std::vector<long> stops;
    for (long n = 1; n <= 8; ++n) stops.push_back(n);  // the first weighings: appends and an overwrite
    for (long n = 9; n < writes; n += std::max(1L, writes / 16)) stops.push_back(n);
    stops.push_back(writes);

    for (long n : stops) {
        SCOPED_TRACE("stopped at write " + std::to_string(n) + " of " + std::to_string(writes));
        LinkSite caller{clock};
        makeCaller(caller);
        const Snapshot before = snapshot(caller.cx, march1, march1);
        std::map<int, std::map<std::string, std::string>> own;  // every record, deleted ones too
        for (int type = 1; type <= 9; ++type) own[type] = linesOf(caller.cx, type, 0, 0x7fffffff, true);
        // The count varies a little from run to run (an index lock kept between saves or
        // taken afresh writes the index header once or at each save), so the merge may end
        // before the last write counted.
        const int status = run(caller, "kill@" + std::to_string(n)).status;
        EXPECT_TRUE(status == 128 + SIGKILL || (n == writes && status == 0)) << "status " << status;
        for (int type = 1; type <= 9; ++type) {
            SCOPED_TRACE("record type " + std::to_string(type));
            const auto now = linesOf(caller.cx, type, 0, 0x7fffffff, true);
            // One record a key (a blank record would be one more).
            EXPECT_EQ(static_cast<std::size_t>(recordCount(caller.cx, type)), now.size());
            for (const auto& [key, line] : now) {
                const auto& h = hostData.at(type);
                const auto& o = own.at(type);
                EXPECT_TRUE((h.count(key) && h.at(key) == line) || (o.count(key) && o.at(key) == line))
                    << "neither the host's nor the caller's own: [" << line << "]";
            }
        }
        withTable(caller.cx, 1, [&](store::Table& w) {
            for (int order = 1; order <= w.orderCount(); ++order) {
                store::IndexCheckResult r = store::checkIndex(w, order);
                EXPECT_TRUE(r.ok) << (r.problems.empty() ? "" : r.problems.front());
                EXPECT_EQ(r.entries, w.recCount());
            }
        });
        // The next pull completes what this one began.
        EXPECT_EQ(run(caller, "count").status, 0);
        expectPulled(hostData, before, snapshot(caller.cx, march1, march1));
    }
}
