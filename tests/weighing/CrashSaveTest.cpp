// A weighing save is all or nothing. A station (weigh-driver) makes one save, a weigh-in,
// a weigh-out or a one-step weighing, while the file layer's fault hook kills it, or fills
// the disk, at each write of that save in turn (the counter table's, the weighing table's,
// its indexes'). Afterwards the next opening of the site finds the weighing complete or
// not there at all (a weigh-out not there: the truck still in process as before), both
// indexes pass tsdb check, and no ticket number is on two weighings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestContext.h"
#include "store/Table.h"
#include "weighing/WeighingSession.h"

namespace {

const std::string kDriver = TS_BINARY_DIR "/tools/weigh-driver/weigh-driver";
const std::string kTsdb = TS_BINARY_DIR "/tools/tsdb/tsdb";
const std::string kTruck = "CRASH-1";

std::string trimmed(const xbase::Value& v) {
    std::string s = v.textOrEmpty();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class CrashSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::OpenMode exclusive;
        exclusive.shared = false;
        auto t = store::Table::open(site.folder() + "consec", exclusive);
        for (int i = 0; i < 2; ++i) {
            t->append();
            t->put("CODE", xbase::Value::text("1"));
        }
        t->close();
        weighing::WeighingSession s(site.cx, {});  // builds the browse index once
        ASSERT_TRUE(s.open());
        s.close();
    }
    // One save of the driver; its lines and exit status.
    int drive(const std::string& kind, const std::string& fault, std::vector<std::string>& lines) {
        std::vector<std::string> args{kDriver, site.ini, kTruck, "--save", kind};
        if (!fault.empty()) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        testsupport::ChildProcess d(args);
        EXPECT_TRUE(d.started());
        lines.clear();
        return d.finish(lines, 120);
    }
    void snapshot() {
        files.clear();
        for (const auto& e : std::filesystem::directory_iterator(site.dir.path())) {
            std::string name = e.path().filename().string();
            std::string ext = e.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext == ".dbf" || ext == ".ntx") files[name] = testsupport::TempDir::read(e.path().string());
        }
    }
    void restore() {
        for (const auto& e : std::filesystem::directory_iterator(site.dir.path()))
            if (e.path().extension() == ".jnl") std::filesystem::remove(e.path());
        for (const auto& [name, bytes] : files) testsupport::TempDir::write(site.dir / name, bytes);
    }

    // The truck's weighing as the next station finds it: "absent", "in process" or
    // "complete", or a description of what is wrong with it. Every other check of the
    // site is made on the way: ticket numbers once each, both indexes sound.
    std::string state(const std::string& what) {
        std::string found = "absent";
        {
            store::OpenMode shared;
            auto w = store::Table::open(site.folder() + "WData", shared);  // a save cut short is undone here
            w->addIndex(site.folder() + "wdata");
            w->addIndex(site.folder() + "wdata2");
            std::set<std::string> in, out;
            int records = 0;
            w->setOrder(0);
            for (w->goTop(); !w->eof(); w->skip()) {
                std::string t1 = trimmed(w->get("TICKET1")), t2 = trimmed(w->get("TICKET2"));
                EXPECT_TRUE(in.insert(t1).second) << what << ": in-ticket " << t1 << " twice";
                if (!t2.empty() && t2 != "0000000000") EXPECT_TRUE(out.insert(t2).second) << what << ": " << t2;
                if (trimmed(w->get("TRUCK")) != kTruck) {
                    // Not this truck: a record left half-saved has no truck.
                    if (trimmed(w->get("TRUCK")).empty())
                        found = "a record without a truck (STAT '" + w->get("STAT").str() + "')";
                    continue;
                }
                ++records;
                std::string stat = w->get("STAT").str();
                bool inPart = t1.size() == 10 && t1 != "0000000000" && w->get("W1").num() == 30000 &&
                              !w->get("DAYIN").isEmptyDate();
                bool outPart = t2.size() == 10 && t2 != "0000000000" && w->get("W2").num() == 10000 &&
                               !w->get("DAYOUT").isEmptyDate();
                bool noOut = (t2.empty() || t2 == "0000000000") && w->get("W2").num() == 0;
                if (stat == "1" && inPart && noOut)
                    found = "in process";
                else if (stat == "2" && inPart && outPart)
                    found = "complete";
                else
                    found = "incomplete (STAT '" + stat + "', TICKET1 '" + t1 + "', TICKET2 '" + t2 + "', W1 " +
                            std::to_string(w->get("W1").num()) + ", W2 " + std::to_string(w->get("W2").num()) + ")";
            }
            if (records > 1) found = std::to_string(records) + " records of the truck";
        }
        testsupport::CommandResult check = testsupport::runCommand(
            kTsdb + " check " + site.folder() + "WData " + site.folder() + "wdata " + site.folder() + "wdata2 2>&1");
        EXPECT_EQ(check.status, 0) << what << ":\n" << check.output;
        return found;
    }

    // The counters of consec: the next in-ticket and out-ticket numbers.
    std::pair<std::string, std::string> counters() {
        auto t = store::Table::open(site.folder() + "consec", store::OpenMode{true, true});
        t->goTo(1);
        std::string in = trimmed(t->get("CODE"));
        t->goTo(2);
        return {in, trimmed(t->get("CODE"))};
    }

    // Every write of one save of `kind`, killed at, then failed at for want of disk space.
    // A save whose writes this time are fewer (an index header is written once while its
    // lock is held, and how long that is varies) runs to its end: then it is complete. A
    // failed write that the save can do without (the counter table's header at its close)
    // leaves it saved and complete; otherwise it is reported and absent, and the ticket
    // numbers it drew are given back: the counters stand as before it.
    void everyWrite(const std::string& kind, const std::string& before, const std::string& after) {
        snapshot();
        std::vector<std::string> lines;
        ASSERT_EQ(drive(kind, "count", lines), 0);
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[0], "saved");
        const long writes = std::stol(lines[1].substr(7));
        EXPECT_EQ(state(kind + " not stopped"), after);
        int killed = 0, failed = 0;
        for (long n = 1; n <= writes; ++n) {
            restore();
            std::string what = kind + " killed at write " + std::to_string(n) + " of " + std::to_string(writes);
            int code = drive(kind, "kill@" + std::to_string(n), lines);
            std::string s = state(what);
            if (code == 0) {
                EXPECT_EQ(lines, std::vector<std::string>{"saved"}) << what;
                EXPECT_EQ(s, after) << what;
            } else {
                EXPECT_EQ(code, 128 + SIGKILL) << what;
                EXPECT_TRUE(s == before || s == after) << what << ": " << s;
                ++killed;
            }
        }
        for (long n = 1; n <= writes; ++n) {
            restore();
            std::string what =
                kind + " with the disk full at write " + std::to_string(n) + " of " + std::to_string(writes);
            const auto drawn = counters();
            EXPECT_EQ(drive(kind, "full@" + std::to_string(n), lines), 0) << what;
            ASSERT_FALSE(lines.empty()) << what;
            std::string s = state(what);
            if (lines[0].rfind("failed ", 0) == 0) {
                EXPECT_EQ(s, before) << what << ": reported as " << lines[0];
                EXPECT_EQ(counters(), drawn) << what << ": a save that failed uses up no ticket number";
                ++failed;
            } else {
                EXPECT_EQ(lines[0], "saved") << what;
                EXPECT_EQ(s, after) << what << ": reported as saved";
            }
        }
        EXPECT_GT(killed, writes / 2) << kind;
        EXPECT_GT(failed, writes / 2) << kind;
    }

    testsupport::SiteContext site{true};
    std::map<std::string, std::string> files;
};

}  // namespace

TEST_F(CrashSaveTest, AWeighInIsCompleteOrAbsent) { everyWrite("in", "absent", "in process"); }

TEST_F(CrashSaveTest, AWeighOutIsCompleteOrNotDone) {
    std::vector<std::string> lines;
    ASSERT_EQ(drive("in", "", lines), 0);
    ASSERT_EQ(lines, std::vector<std::string>{"saved"});
    everyWrite("out", "in process", "complete");
}

TEST_F(CrashSaveTest, AOneStepWeighingIsCompleteOrAbsent) { everyWrite("one", "absent", "complete"); }
