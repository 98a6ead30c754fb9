// The command line's one grammar, action by action, as a scheduled job meets it: for each
// action a missing --user, a missing value, an option of another action, each spelling
// of a date and a table another station holds give the exit code of the table and one
// text. The program runs on a demo site with three weighings; a second demo site hosts
// the link over TCP for the pulls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HeldTable.h"
#include "TempDir.h"
#include "platform/ListenPort.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

using testsupport::TempDir;
using xbase::Value;

const std::string kProgram = std::string(TS_BINARY_DIR) + "/app/truckscale";
const std::string kUserRequired =
    "--user CODE is required; the password comes from TRUCKSCALE_PASSWORD or the terminal";

std::int32_t day(int y, int m, int d) { return xbase::dateFromYmd(y, m, d); }

// A demo site with three completed weighings, each with an audit record of its day:
// ticket 1 on 3 February 2026, tickets 2 and 3 on 2 March 2026 (a date read month first
// would find the other day).
void makeSite(const std::string& folder) {
    ASSERT_EQ(testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + kProgram +
                                      "' --new-site '" + folder + "' --demo >/dev/null 2>&1")
                  .status,
              0);
    auto w = store::Table::open(folder + "/WData", store::OpenMode{});
    w->addIndex(folder + "/wdata.ntx");
    w->addIndex(folder + "/wdata2.ntx");
    auto a = store::Table::open(folder + "/Audit", store::OpenMode{});
    a->addIndex(folder + "/Audit.ntx");
    const struct {
        const char* ticket;
        std::int32_t day;
    } weighings[] = {{"0000000001", day(2026, 2, 3)}, {"0000000002", day(2026, 3, 2)}, {"0000000003", day(2026, 3, 2)}};
    for (const auto& g : weighings) {
        ASSERT_TRUE(w->append());
        for (const auto& [name, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"STAT", Value::text("2")},
                                                                  {"TRUCK", Value::text("81-5678")},
                                                                  {"CARTYPE", Value::text("10W")},
                                                                  {"COMPANY", Value::text("C002")},
                                                                  {"PRODUCT", Value::text("SAND")},
                                                                  {"SUBCON", Value::text("G02")},
                                                                  {"TICKET1", Value::text(g.ticket)},
                                                                  {"DAYIN", Value::date(g.day)},
                                                                  {"TMIN", Value::text("08:15:20")},
                                                                  {"W1", Value::integer(31040, 6)},
                                                                  {"TICKET2", Value::text(g.ticket)},
                                                                  {"DAYOUT", Value::date(g.day)},
                                                                  {"TMOUT", Value::text("09:02:47")},
                                                                  {"W2", Value::integer(12380, 6)},
                                                                  {"STAFF", Value::text("ADMIN")}})
            w->put(name, v);
        w->commit();
        w->unlock();
        ASSERT_TRUE(a->append());
        a->put("DATE", Value::date(g.day));
        a->put("TIME", Value::text("09:02:47"));
        a->put("TICKET", Value::text(g.ticket));
        a->put("STAFF", Value::text("ADMIN"));
        a->put("DESCRIP", Value::text("PRICE"));
        a->commit();
        a->unlock();
    }
}

// The site's modem port (COM2) leads to `device`.
void setModemPort(const std::string& folder, const std::string& device) {
    const std::string file = folder + "/TRUCK.INI";
    std::string ini = TempDir::read(file);
    const std::regex com2("(^|\n)COM2=[^\r\n]*");
    ASSERT_TRUE(std::regex_search(ini, com2)) << ini;
    std::ofstream(file, std::ios::trunc) << std::regex_replace(ini, com2, "$1COM2=" + device);
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out.push_back(text.substr(from, nl - from));
    return out;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
    return text;
}

struct Outcome {
    int rc;
    std::string out, err;  // stdout and stderr
    std::string file;      // what {out} named
};

enum class Hold { None, Shared, Exclusive };

// An action as the tests exercise it.
struct ActionRow {
    std::string action;
    // A command that runs on the site: {ini} the site's TRUCK.INI, {out} a file (or
    // folder) of the run's own, {from} and {to} its dates.
    std::string command;
    int rc;  // what it gives with the dates of 2 March 2026 (-1: it runs until stopped)
    std::function<void(const Outcome&)> ran;  // what such a run leaves
    // The command with a value left out, and the option it is told under.
    std::string missingValue, missingText;
    std::string otherOption;  // an option of another action
    std::string dateNamed;    // the option a date that is none is told under ("": no dates)
    Hold hold;                // how another station holds WData to make the action busy
    std::string busyText;     // the system's message of the table it gave up on: its last line on stderr
};

std::vector<std::string> backupTickets(const std::string& file) {
    std::vector<std::string> tickets;
    auto t = store::Table::open(file, store::OpenMode{true, true});
    for (t->goTop(); !t->eof(); t->skip()) tickets.emplace_back(t->raw(t->fieldIndex("TICKET1")));
    return tickets;
}

const std::vector<ActionRow>& actionRows() {
    static const std::vector<ActionRow> rows = {
        {"--new-site", "--new-site {out}", 0,
         [](const Outcome& r) { EXPECT_TRUE(std::filesystem::exists(r.file + "/TRUCK.INI")); }, "--new-site",
         "--new-site: needs DIR", "--pdf x.pdf", "", Hold::None, ""},
        {"--ticket", "{ini} --ticket 2 --pdf {out} --user ADMIN", 0,
         [](const Outcome& r) { EXPECT_TRUE(std::filesystem::exists(r.file)); }, "{ini} --ticket 2 --pdf --user ADMIN",
         "--pdf: needs OUT.pdf", "--csv x.csv", "", Hold::Exclusive, "FILE:Audit OPEN ERROR !"},
        {"--report", "{ini} --report WDAILY --csv {out} --from {from} --to {to} --user ADMIN", 0,
         [](const Outcome& r) {
             const std::string csv = TempDir::read(r.file);
             EXPECT_NE(csv.find("0000000002"), std::string::npos) << csv;
             EXPECT_NE(csv.find("0000000003"), std::string::npos) << csv;
             EXPECT_EQ(csv.find("0000000001"), std::string::npos) << csv;
         },
         "{ini} --report WDAILY --csv x.csv --from --to 02/03/2026 --user ADMIN", "--from: needs DATE", "--x", "--from",
         Hold::Exclusive, "FILE:WEIGHT DATA OPEN ERROR !"},
        {"--link-host", "{ini} --link-host --user ADMIN", -1, nullptr, "{ini} --link-host --user", "--user: needs CODE",
         "--from 02/03/2026", "", Hold::None, ""},
        {"--link-pull", "{ini} --link-pull ADMIN ADMIN {from} {to} 100000000 --user ADMIN", 0,
         [](const Outcome& r) {
             // The host's two weighings of 2 March, none of 3 February.
             const std::vector<std::string> out = lines(r.out);
             ASSERT_GE(out.size(), 3u) << r.out;
             EXPECT_EQ(out[out.size() - 3], "READING  FILE  1-2") << r.out;
             EXPECT_EQ(out.back(), "RECEIVE:<< COMPLETED >>");
         },
         "{ini} --link-pull ADMIN ADMIN 02/03/2026 --user ADMIN", "--link-pull: needs USER - FROM TO SELECTION [TEL]",
         "--pdf x.pdf", "--link-pull", Hold::Exclusive, "FILE:WDATA OPEN ERROR !"},
        {"--reindex", "{ini} --reindex --user ADMIN", 0, nullptr, "{ini} --reindex --user", "--user: needs CODE",
         "--pdf x.pdf", "", Hold::Shared, "WDATA BUSY !"},
        {"--backup", "{ini} --backup {from} {to} {out} --user ADMIN", 0,
         [](const Outcome& r) {
             EXPECT_EQ(backupTickets(r.file), (std::vector<std::string>{"0000000002", "0000000003"}));
         },
         "{ini} --backup 02/03/2026 02/03/2026 --user ADMIN", "--backup: needs FROM TO OUT.dbf", "--demo", "--backup",
         Hold::Exclusive, "FILE:WEIGHT DATA OPEN ERROR !"},
        {"--restore", "{ini} --restore {in} --user ADMIN", 0,
         [](const Outcome& r) { EXPECT_EQ(r.out, "appended 0, recalled 0, already present 2\n"); },
         "{ini} --restore --user ADMIN", "--restore: needs IN.dbf", "--to 02/03/2026", "", Hold::Shared,
         "WEIGHING DATA FILE BUSY !"},
        {"--audit-backup", "{ini} --audit-backup {from} {to} {out} --user ADMIN", 0,
         [](const Outcome& r) {
             const std::string text = TempDir::read(r.file);
             EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
             EXPECT_EQ(text.find("20260203"), std::string::npos) << text;
         },
         "{ini} --audit-backup 02/03/2026 {out} --user ADMIN", "--audit-backup: needs FROM TO OUT.txt", "--csv x.csv",
         "--audit-backup", Hold::Exclusive, "FILE:AUDIT TRAIL OPEN ERROR !"},
        // A site without [HeadOffice]: refused, saying what it lacks.
        {"--ship", "{ini} --ship --once --user ADMIN", 1,
         [](const Outcome& r) {
             EXPECT_NE(r.err.find("names no head office: [HeadOffice] needs Site= and Database="), std::string::npos)
                 << r.err;
         },
         "{ini} --ship --once --user", "--user: needs CODE", "--from 02/03/2026", "", Hold::None, ""},
    };
    return rows;
}

class CommandLineTest : public ::testing::Test {
protected:
    // One site (and its host) for the suite: the actions read it, and what they write
    // (a restore of its own backup, a pull of the same weighings) leaves it as it was.
    static void SetUpTestSuite() {
        dir_ = new TempDir("ts-command-line");
        makeSite(site());
        makeSite(dir_->path() + "/host");
        auto probe = platform::ListenPort::open("tcp-listen://127.0.0.1:0");
        ASSERT_TRUE(probe);
        const std::string port = std::to_string(probe->localPort());
        probe.reset();
        setModemPort(dir_->path() + "/host", "tcp-listen://127.0.0.1:" + port);
        setModemPort(site(), "tcp://127.0.0.1:" + port);
        host_ = new testsupport::ChildProcess({"/bin/sh", "-c",
                                               "TRUCKSCALE_PASSWORD=ADMIN exec '" + kProgram + "' '" + dir_->path() +
                                                   "/host/TRUCK.INI' --link-host --user ADMIN"});
        ASSERT_EQ(host_->readLine(30).value_or("?"), "WAITING FOR CLIENT...");
        ASSERT_EQ(run("{ini} --backup 02/03/2026 02/03/2026 '" + backupFile() + "' --user ADMIN").rc, 0);
    }
    static void TearDownTestSuite() {
        delete host_;
        host_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    static std::string site() { return dir_->path() + "/site"; }
    static std::string backupFile() { return dir_->path() + "/in.dbf"; }

    // Runs the program as a scheduled job does (no terminal, no display, the password
    // in the environment); {out} becomes a file of this run's own.
    static Outcome run(const std::string& command) {
        static std::atomic<int> runs{0};
        const int n = ++runs;
        const std::string out = dir_->file("out" + std::to_string(n));
        const std::string err = dir_->file("err" + std::to_string(n));
        std::string args = replaced(command, "{ini}", "'" + site() + "/TRUCK.INI'");
        args = replaced(replaced(args, "{out}", "'" + out + "'"), "{in}", "'" + backupFile() + "'");
        testsupport::CommandResult r =
            testsupport::runCommand("env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR TRUCKSCALE_PASSWORD=ADMIN '" + kProgram +
                                    "' " + args + " 2>'" + err + "' </dev/null");
        return Outcome{r.status, r.output, TempDir::read(err), out};
    }
    static std::string dated(const std::string& command, const std::string& from, const std::string& to) {
        return replaced(replaced(command, "{from}", from), "{to}", to);
    }
    // A wrong command line: exit code 2, one line naming the option, nothing run.
    static void expectUsage(const Outcome& r, const std::string& text) {
        EXPECT_EQ(r.rc, 2) << r.err;
        EXPECT_EQ(firstLine(r.err), "truckscale: " + text);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(r.file)) << "nothing written";
    }

    static TempDir* dir_;
    static testsupport::ChildProcess* host_;
};

TempDir* CommandLineTest::dir_ = nullptr;
testsupport::ChildProcess* CommandLineTest::host_ = nullptr;

TEST_F(CommandLineTest, EveryActionRefusesWrongUsageWithOneText) {
    for (const ActionRow& a : actionRows()) {
        SCOPED_TRACE(a.action);
        const std::string command = dated(a.command, "02/03/2026", "02/03/2026");
        if (a.rc >= 0) {
            const Outcome r = run(command);
            EXPECT_EQ(r.rc, a.rc) << r.err;
            if (a.ran) a.ran(r);
        }
        if (command.find(" --user ADMIN") != std::string::npos)
            expectUsage(run(replaced(command, " --user ADMIN", "")), kUserRequired);
        expectUsage(run(a.missingValue), a.missingText);
        const std::string option = a.otherOption.substr(0, a.otherOption.find(' '));
        expectUsage(run(command + " " + a.otherOption), option + ": does not go with " + a.action);
    }
}

TEST_F(CommandLineTest, EveryDateIsReadOneWay) {
    const std::string accepted[] = {"02/03/2026", "2/3/2026", "02032026"};
    const std::string refused[] = {"02/03/26", "2/3/26", "020326", "2026-03-02", "02-03-2026", "31/02/2026"};
    for (const ActionRow& a : actionRows()) {
        if (a.dateNamed.empty()) continue;
        SCOPED_TRACE(a.action);
        for (const std::string& date : accepted) {
            SCOPED_TRACE(date);
            const Outcome r = run(dated(a.command, date, date));
            EXPECT_EQ(r.rc, a.rc) << r.err;
            a.ran(r);
        }
        for (const std::string& date : refused) {
            SCOPED_TRACE(date);
            expectUsage(run(dated(a.command, date, "02/03/2026")), a.dateNamed + ": not a date: " + date);
        }
    }
    // A date of the report's selection given by its name is read the same way.
    const ActionRow& report = actionRows()[2];
    ASSERT_EQ(report.action, "--report");
    const std::string bySet = "{ini} --report WDAILY --csv {out} --set dDayBeg={from} --set dDayEnd={to} --user ADMIN";
    const Outcome r = run(dated(bySet, "02032026", "2/3/2026"));
    EXPECT_EQ(r.rc, 0) << r.err;
    report.ran(r);
    expectUsage(run(dated(bySet, "02/03/2026", "31/02/2026")), "--set dDayEnd: not a date: 31/02/2026");
}

// Another station holds WData (and Audit): every action that needs it gives up with the
// system's message and exit code 4, and changes nothing. The actions of each way of
// holding run side by side: each waits for the table before it gives up.
TEST_F(CommandLineTest, ATableHeldElsewhereMakesEveryActionBusy) {
    const std::string before = TempDir::read(site() + "/WData.dbf");
    for (Hold hold : {Hold::Exclusive, Hold::Shared}) {
        const bool exclusive = hold == Hold::Exclusive;
        testsupport::HeldTable wdata(site() + "/WData", exclusive);
        std::unique_ptr<testsupport::HeldTable> audit;
        if (exclusive) audit = std::make_unique<testsupport::HeldTable>(site() + "/Audit", true);
        std::vector<std::pair<const ActionRow*, std::future<Outcome>>> running;
        for (const ActionRow& a : actionRows())
            if (a.hold == hold)
                running.emplace_back(&a, std::async(std::launch::async, [&a] {
                    return run(dated(a.command, "02/03/2026", "02/03/2026"));
                }));
        for (auto& [a, future] : running) {
            SCOPED_TRACE(a->action);
            const Outcome r = future.get();
            EXPECT_EQ(r.rc, 4) << r.err;
            const std::vector<std::string> err = lines(r.err);
            ASSERT_FALSE(err.empty());
            EXPECT_EQ(err.back(), a->busyText) << r.err;
            if (a->action != "--reindex" && a->action != "--link-pull") {
                EXPECT_FALSE(std::filesystem::exists(r.file)) << "nothing written";
            }
        }
    }
    EXPECT_EQ(TempDir::read(site() + "/WData.dbf"), before);
}

}  // namespace
