// The site link from the command line, as a scheduled job runs it: `truckscale INI
// --link-host` on one site and `truckscale INI --link-pull ...` on another, over TCP on
// this machine, each as a local user with the password in TRUCKSCALE_PASSWORD.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LinkRun.h"
#include "PtyPair.h"
#include "SiteUsers.h"
#include "TestContext.h"
#include "core/Rights.h"
#include "platform/ListenPort.h"
#include "store/Table.h"

using namespace linktest;
using testsupport::ChildProcess;
using testsupport::runCommand;
using xbase::Value;

namespace {

// Every command in these tests runs this one binary from the build tree.
const std::string kProgram = std::string(TS_BINARY_DIR) + "/app/truckscale";

// Rights are a string with one character per right, the first right at index 0. Blanking position
// `pos` removes only that right: pos 3 blanks index 2 and leaves the rest as in allRights.
std::string withoutRight(int pos) {
    std::string r = core::allRights();
    r[static_cast<std::size_t>(pos - 1)] = ' ';
    return r;
}

void addUser(core::Context& cx, const std::string& code, const std::string& password, const std::string& rights) {
    // The user goes into the user table in the folder the context's CDRV1 setting names. The local
    // log-in of each command is checked against this table.
    testsupport::addUser(cx.text("CDRV1"), {code, password, rights});
}

// The site's modem port (COM2) leads to `device`.
void setModemDevice(const testsupport::SiteContext& site, const std::string& device) {
    // Only the value of the COM2= line changes. $1 puts back the newline or start of text that
    // came before it. The assert stops the helper when the INI has no COM2 line, so an unchanged
    // file is never written back.
    std::string ini = testsupport::TempDir::read(site.ini);
    const std::regex com2("(^|\n)COM2=[^\r\n]*");
    ASSERT_TRUE(std::regex_search(ini, com2)) << ini;
    ini = std::regex_replace(ini, com2, "$1COM2=" + device);
    std::ofstream(site.ini, std::ios::trunc) << ini;
}

int freeTcpPort() {
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, and 0
    // is returned when no listener could be opened.
    auto probe = platform::ListenPort::open("tcp-listen://127.0.0.1:0");
    return probe ? probe->localPort() : 0;
}

struct Outcome {
    int rc;
    std::vector<std::string> out;  // stdout, line by line
    std::string err;
};

// `env`: more variables, "NAME=value ...".
Outcome truckscale(const testsupport::SiteContext& site, const std::string& password, const std::string& args,
                   const std::string& env = "") {
    const std::string err = site.dir.file("stderr.txt");
    // Extra variables come first, then the password, the program and the INI, each quoted. `args`
    // is pasted as it is, so a case can bring its own quoting or redirection, such as
    // "</dev/null". Stderr goes to a file in the site folder, which is read back afterwards.
    testsupport::CommandResult r = runCommand(env + " TRUCKSCALE_PASSWORD='" + password + "' '" + kProgram + "' '" +
                                              site.ini + "' " + args + " 2>'" + err + "'");
    Outcome run{r.status, {}, testsupport::TempDir::read(err)};
    // Stdout is cut at each newline. A last piece with no newline is dropped, so only complete
    // lines count.
    std::size_t from = 0;
    for (std::size_t nl; (nl = r.output.find('\n', from)) != std::string::npos; from = nl + 1)
        run.out.push_back(r.output.substr(from, nl - from));
    return run;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct LinkCommandTest : ::testing::Test {
    // Each test starts with two new sites. The constructor gives the host a clerk who lacks the
    // hosting right, and the caller a puller who lacks that right and a viewer who lacks the
    // remote right. The refusal cases rely on exactly these users.
    testsupport::SiteContext host{true};
    testsupport::SiteContext caller{true};
    const std::int32_t march1 = day(2022, 3, 1);

    LinkCommandTest() {
        addUser(host.cx, "CLERK", "SECRET", withoutRight(core::kRightModemHosting));
        addUser(caller.cx, "PULLER", "LOCAL1", withoutRight(core::kRightModemHosting));
        addUser(caller.cx, "VIEWER", "LOCAL1", withoutRight(core::kRightModemRemote));
    }

    // The two sites linked over TCP on a free port, and the command that hosts on the
    // host's end as ADMIN (password SECRET).
    std::vector<std::string> hostingCommand() {
        const int port = freeTcpPort();
        // This is EXPECT rather than ASSERT, so with no free port the INIs still get port 0 and
        // the failure shows up later as well.
        EXPECT_NE(port, 0);
        setModemDevice(host, "tcp-listen://127.0.0.1:" + std::to_string(port));
        setModemDevice(caller, "tcp://127.0.0.1:" + std::to_string(port));
        // exec replaces the shell with the program. The SIGTERM that the tests send then reaches
        // truckscale itself, not the shell.
        return {"/bin/sh", "-c",
                "TRUCKSCALE_PASSWORD=SECRET exec '" + kProgram + "' '" + host.ini + "' --link-host --user ADMIN"};
    }
};

TEST_F(LinkCommandTest, PullFromAHostingSiteOverTcp) {
    fillHost(host.cx, march1, 60);
    // A local weighing with the key of one of the host's, marked deleted: overwritten and
    // recalled; and one the host does not have: left alone.
    withTable(caller.cx, 1, [&](store::Table& t) {
        // Weighing 7 has the same key as one of the host's rows. It is written deleted and with
        // another truck, so the pull must overwrite it and bring it back.
        Row changed = weighing(march1, 7);
        changed.emplace_back("TRUCK", Value::text("LOCAL COPY"));
        addRow(t, changed, true);
        addRow(t, weighing(march1, 900));
    });
    // Both snapshots are taken before any transfer, so expectPulled compares against the state
    // before the pull.
    const Snapshot hostData = snapshot(host.cx, march1, march1);
    const Snapshot before = snapshot(caller.cx, march1, march1);
    ChildProcess hosting(hostingCommand());
    ASSERT_TRUE(hosting.started());
    // This first status line shows that the host is listening. A pull started earlier could find
    // nothing to connect to.
    ASSERT_EQ(hosting.readLine(20).value_or("?"), "WAITING FOR CLIENT...");

    Outcome pulled =
        truckscale(caller, "LOCAL1", "--link-pull admin secret 01/03/2022 01/03/2022 111111111 --user PULLER");
    EXPECT_EQ(pulled.rc, 0) << pulled.err;
    // With exactly three lines, out[1] and the second-last line are the same line. The checks
    // still hold only if it is both, so at least four lines are needed in practice.
    ASSERT_GE(pulled.out.size(), 3u);
    EXPECT_EQ(pulled.out.front(), "DATA PULLING...");
    EXPECT_EQ(pulled.out[1], "READING  FILE  1-1");
    EXPECT_EQ(pulled.out[pulled.out.size() - 2], "DISCONNECT : ");
    EXPECT_EQ(pulled.out.back(), "RECEIVE:<< COMPLETED >>");
    expectPulled(hostData, before, snapshot(caller.cx, march1, march1));
    // If counting with deleted records gives the same size as counting without them, no record in
    // the range is still marked deleted.
    EXPECT_EQ(linesOf(caller.cx, 1, march1, march1, true).size(), linesOf(caller.cx, 1, march1, march1).size())
        << "the local copy was recalled";

    // A host user without right 7 is refused; nothing is merged, and the host goes on.
    Outcome refused =
        truckscale(caller, "LOCAL1", "--link-pull CLERK SECRET 01/03/2022 01/03/2022 111111111 --user PULLER");
    // Exit code 1 is a refused action; exit code 2, as in the cases below, is a wrong command
    // line.
    EXPECT_EQ(refused.rc, 1);
    ASSERT_FALSE(refused.out.empty());
    EXPECT_EQ(refused.out.back(), "RECEIVE:<< INCORRECT PASSWORD >>");

    hosting.kill(SIGTERM);
    std::vector<std::string> statuses;
    // finish gathers the host's remaining status lines and expects it to exit with 0 after
    // SIGTERM.
    EXPECT_EQ(hosting.finish(statuses, 30), 0);
    for (const char* s :
         {"COMMUNICATION...", "CONNECTION...", "TRANSFER ADMIN: 1-1", "TRANSFER ADMIN: 1-60", "WAITING FOR CLIENT !"})
        EXPECT_TRUE(contains(statuses, s)) << s;
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const std::string& s) { return s.rfind("TRANSFER ADMIN: 9-", 0) == 0; }));
    EXPECT_FALSE(contains(statuses, "TRANSFER CLERK: 1-1")) << "the refused caller was sent nothing";
    // Both calls reach CONNECTION..., including the refused one; the refusal comes after
    // connecting.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "CONNECTION..."), 2);
}

// The password at the host given as "-": from TRUCKSCALE_REMOTE_PASSWORD, else asked on
// the terminal without echo; with neither the pull is refused before anything is dialled.
// A value that could not come whole is counted under the final message, and by the host.
TEST_F(LinkCommandTest, HostPasswordFromTheEnvironmentOrTheTerminal) {
    addUser(host.cx, "ADMIN", "SECRET", core::allRights());
    withTable(host.cx, 1, [&](store::Table& t) {
        Row atLimit = weighing(march1, 1);
        for (auto& [name, v] : atLimit)
            if (name == "PRICE") v = Value::number(9999999.9999, 12, 4);
        addRow(t, atLimit);
    });
    ChildProcess hosting(hostingCommand());
    ASSERT_TRUE(hosting.started());
    ASSERT_EQ(hosting.readLine(20).value_or("?"), "WAITING FOR CLIENT...");
    // "-" means the password at the host comes from the environment or the terminal. SELECTION "1"
    // asks only for the first data set.
    const std::string pull = "--link-pull admin - 01/03/2022 01/03/2022 1 --user PULLER";

    Outcome fromEnv = truckscale(caller, "LOCAL1", pull, "TRUCKSCALE_REMOTE_PASSWORD=secret");
    EXPECT_EQ(fromEnv.rc, 0) << fromEnv.err;
    ASSERT_GE(fromEnv.out.size(), 2u);
    EXPECT_EQ(fromEnv.out[fromEnv.out.size() - 2], "RECEIVE:<< COMPLETED >>");
    EXPECT_EQ(fromEnv.out.back(), "VALUES NOT RECEIVED IN FULL: 1 (0 ROUNDED, 1 AS 0)");
    withTable(caller.cx, 1, [&](store::Table& t) {
        ASSERT_EQ(t.recCount(), 1u);
        t.goTop();
        EXPECT_EQ(t.get("PRICE").num(), 0);
    });

    // Stdin is not a terminal and TRUCKSCALE_REMOTE_PASSWORD is not set. The program stops before
    // dialling, so stdout stays empty.
    Outcome none = truckscale(caller, "LOCAL1", pull + " </dev/null");
    EXPECT_EQ(none.rc, 1);
    EXPECT_EQ(none.err,
              "truckscale: no password for ADMIN at the host: set TRUCKSCALE_REMOTE_PASSWORD or run on a terminal\n");
    EXPECT_TRUE(none.out.empty()) << "nothing was dialled";

    testsupport::PtyPair tty;
    ASSERT_FALSE(tty.slavePath.empty());
    const std::string out = caller.dir.file("tty-out.txt");
    // Stdin and stderr go to the pseudo-terminal, so the prompt and the typed password pass
    // through it. Stdout goes to a file that is checked afterwards.
    ChildProcess asked({"/bin/sh", "-c",
                        "TRUCKSCALE_PASSWORD=LOCAL1 exec '" + kProgram + "' '" + caller.ini + "' " + pull + " <'" +
                            tty.slavePath + "' 2>'" + tty.slavePath + "' >'" + out + "'"});
    const std::string prompt = "Password for ADMIN at the host: ";
    EXPECT_NE(tty.receive(prompt, 20000).find(prompt), std::string::npos);
    tty.send("secret\n");
    // If the terminal echoed the input, "secret" would come back within this wait.
    EXPECT_EQ(tty.receive("secret", 1000).find("secret"), std::string::npos) << "typed without echo";
    EXPECT_EQ(asked.wait(), 0);
    EXPECT_NE(testsupport::TempDir::read(out).find("RECEIVE:<< COMPLETED >>\n"), std::string::npos);

    hosting.kill(SIGTERM);
    std::vector<std::string> statuses;
    EXPECT_EQ(hosting.finish(statuses, 30), 0);
    // Two calls sent the limit price: the pull from the environment and the pull from the
    // terminal. The refused run never dialled.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "VALUES NOT SENT IN FULL: 1 (0 ROUNDED, 1 AS 0)"), 2);
}

// Everything that ends an action before any line is used: the local user's log-in and
// right, the arguments, a port that does not open.
TEST_F(LinkCommandTest, RefusalsAndWrongArguments) {
    // Both modem ports point to a file that does not exist. Any case that gets as far as opening
    // the port ends with "COM:COM2 OPEN ERROR !", and earlier refusals never reach it.
    setModemDevice(caller, caller.dir.file("no-such-device"));
    setModemDevice(host, caller.dir.file("no-such-device"));
    // rc 2 means the command line was rejected; rc 1 means the action was refused. The selection
    // '1 1' passes the check, because a blank counts as not wanted, so it gets as far as opening
    // the port.
    const struct {
        bool onHost;
        const char* password;
        const char* args;
        int rc;
        const char* out;  // the last line on stdout ("" none)
        const char* err;  // the beginning of stderr ("" none)
    } cases[] = {
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 111111111 --user VIEWER", 1, "",
         "YOU HAVE NO AUTHORITY !"},
        {true, "LOCAL1", "--link-host --user PULLER", 1, "", "YOU HAVE NO AUTHORITY !"},
        {false, "WRONG", "--link-pull A B 01/03/2022 01/03/2022 111111111 --user PULLER", 1, "", "INCORRECT"},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 111111111", 2, "", "truckscale: --user CODE"},
        {false, "LOCAL1", "--link-pull A B 31/02/2022 01/03/2022 111111111 --user PULLER", 2, "",
         "truckscale: --link-pull: not a date: 31/02/2022\n"},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 2022-03-01 111111111 --user PULLER", 2, "",
         "truckscale: --link-pull: not a date: 2022-03-01\n"},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 1111111111 --user PULLER", 2, "",
         "truckscale: --link-pull: SELECTION has nine characters at most: 1111111111\n"},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 1x1 --user PULLER", 2, "",
         "truckscale: --link-pull: SELECTION holds 1 for a wanted data set, a blank or 0 for not: 1x1\n"},
        {false, "LOCAL1", "--link-pull A BCDEFGH 01/03/2022 01/03/2022 1 --user PULLER", 2, "",
         "truckscale: --link-pull: PASSWORD has six characters at most: BCDEFGH\n"},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 --user PULLER", 2, "",
         "truckscale: --link-pull: needs USER - FROM TO SELECTION [TEL]\n"},
        // Nothing selected and an empty host user are the dialog's own refusals.
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 000000000 --user PULLER", 1, "PULLING ERROR !", ""},
        {false, "LOCAL1", "--link-pull '' B 01/03/2022 01/03/2022 1 --user PULLER", 1, "INCOMPLETED ENTRY !", ""},
        {false, "LOCAL1", "--link-pull A B 01/03/2022 01/03/2022 '1 1' --user PULLER", 1, "COM:COM2 OPEN ERROR !", ""},
        {true, "SECRET", "--link-host --user ADMIN", 1, "", "COM:COM2 OPEN ERROR !"},
    };
    // These host users are for the two host cases. PULLER has no hosting right, so "--link-host
    // --user PULLER" is refused with NO AUTHORITY.
    addUser(host.cx, "ADMIN", "SECRET", core::allRights());
    addUser(host.cx, "PULLER", "LOCAL1", withoutRight(core::kRightModemHosting));
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure with the arguments of the case it came from.
        SCOPED_TRACE(c.args);
        Outcome r = truckscale(c.onHost ? host : caller, c.password, c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        EXPECT_EQ(r.out.empty() ? "" : r.out.back(), c.out);
        if (*c.err) {
            // rfind(prefix, 0) returns 0 only when stderr begins with the expected text.
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        // A wrong command line must also leave stdout empty.
        if (c.rc == 2) {
            EXPECT_TRUE(r.out.empty()) << "a wrong command line runs nothing";
        }
    }
}

}  // namespace
