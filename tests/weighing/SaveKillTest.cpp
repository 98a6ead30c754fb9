// A station killed (SIGKILL) at each write to the weighing table in turn, through a
// weigh-in, a weigh-out and a one-step weighing: whatever the instant, what the table
// holds afterwards is each weighing whole in the state it reached, never a state without
// its data (a record "in process" without its truck or ticket, or "completed" without its
// weigh-out). The killing is done by a preloaded stand-in for pwrite (WriteKiller.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestContext.h"
#include "ports/Profile.h"
#include "store/Table.h"
#include "weighing/WeighingSession.h"
#include "xbase/Text.h"

namespace {

using xbase::Value;

// A new site with both ticket counters at 1, weighings without a recorded tare allowed,
// and the browse index built.
std::unique_ptr<testsupport::SiteContext> freshSite() {
    auto site = std::make_unique<testsupport::SiteContext>(true);
    ports::Profile(site->ini).writeString("Misc", "ZeroTare", "1");
    site->reread();
    store::OpenMode m;
    m.shared = false;
    auto c = store::Table::open(site->folder() + "consec", m);
    for (int i = 0; i < 2; ++i) {
        c->append();
        c->put("CODE", Value::text("1"));
    }
    c->close();
    weighing::WeighingSession s(site->cx, {});
    EXPECT_TRUE(s.open());
    s.close();
    return site;
}

bool blank(std::string_view s) { return xbase::trimBlanks(s).empty(); }

// What a weighing in each state must hold; "" when the table is sound.
std::string unsoundRecords(const std::string& folder) {
    store::OpenMode m;
    auto w = store::Table::open(folder + "WData", m);
    std::string faults;
    std::set<std::string> in, out;
    for (w->goTo(1); !w->eof(); w->skip(1)) {
        const std::string rec(w->record() + 1, w->dbf().recordLen() - 1);
        const std::string stat = w->get("STAT").str(), n = " record " + std::to_string(w->recno());
        // An appended record that never got its contents is blank: no weighing at all.
        if (blank(rec)) continue;
        if (stat != "1" && stat != "2") {
            faults += "STAT '" + stat + "'" + n + "\n";
            continue;
        }
        if (blank(w->get("TRUCK").str()) || blank(w->get("TICKET1").str()) || w->get("DAYIN").jdn() == 0 ||
            blank(w->get("TMIN").str()) || w->get("W1").num() <= 0)
            faults += "in-part missing" + n + "\n";
        if (!in.insert(w->get("TICKET1").str()).second) faults += "in-ticket twice" + n + "\n";
        const bool outEmpty = blank(w->get("TICKET2").str()) && w->get("DAYOUT").jdn() == 0 &&
                              blank(w->get("TMOUT").str()) && w->get("W2").num() == 0;
        if (stat == "1" && !outEmpty) faults += "in process with an out-part" + n + "\n";
        if (stat == "2") {
            if (blank(w->get("TICKET2").str()) || w->get("DAYOUT").jdn() == 0 || blank(w->get("TMOUT").str()) ||
                w->get("W2").num() <= 0)
                faults += "completed without its weigh-out" + n + "\n";
            if (!out.insert(w->get("TICKET2").str()).second) faults += "out-ticket twice" + n + "\n";
        }
    }
    return faults;
}

// Runs the driver with the kill armed for the n-th write to WData.dbf; its exit status.
int killedRun(const testsupport::SiteContext& site, const std::vector<std::string>& args, int n) {
    ::setenv("LD_PRELOAD", WRITE_KILLER, 1);
    ::setenv("WRITE_KILL_FILE", "/WData.dbf", 1);
    ::setenv("WRITE_KILL_AT", std::to_string(n).c_str(), 1);
    std::vector<std::string> argv{TS_BINARY_DIR "/tools/weigh-driver/weigh-driver", site.ini};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ChildProcess p(argv);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("WRITE_KILL_FILE");
    ::unsetenv("WRITE_KILL_AT");
    std::vector<std::string> lines;
    return p.finish(lines, 60);
}

void killAtEveryWrite(const std::vector<std::string>& args) {
    for (int n = 1;; ++n) {
        auto site = freshSite();
        int status = killedRun(*site, args, n);
        EXPECT_EQ(unsoundRecords(site->folder()), "") << "killed before write " << n;
        if (status == 0) break;  // fewer writes than n: every instant has been tried
        ASSERT_EQ(status, 128 + SIGKILL);
        ASSERT_LT(n, 60) << "the saves keep writing";
    }
}

TEST(SaveKill, WeighInAndWeighOutAreWholeAtEveryInstant) { killAtEveryWrite({"K", "1"}); }

TEST(SaveKill, OneStepWeighingIsWholeAtEveryInstant) { killAtEveryWrite({"K", "1", "--one-step"}); }

}  // namespace
