// Host and caller against each other over real lines: a pseudo-terminal pair (the direct
// cable), two modems of the simulator (dialling, faults) and TCP (a listening host).
// Both sites run on clocks ten times faster than real time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "LinkData.h"
#include "LinkRun.h"
#include "LinkSite.h"
#include "ModemSim.h"
#include "core/Rights.h"
#include "core/Scramble.h"
#include "link/LinkTexts.h"
#include "link/PullSession.h"
#include "platform/ListenPort.h"
#include "platform/SystemPortFactory.h"
#include "platform/TcpPort.h"
#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

using namespace datalink;
using namespace linktest;

namespace {

const std::int32_t kMarch1 = day(2022, 3, 1);

// The caller's own records before the pull: a deleted copy of a host weighing with other
// values, weighings and a company the host does not send, and a user of the same code.
void fillCaller(core::Context& cx) {
    withTable(cx, 1, [&](store::Table& t) {
        auto copy = weighing(kMarch1, 100);
        for (auto& [name, v] : copy)
            if (name == "TRUCK") v = xbase::Value::text("LOCAL COPY");
        addRow(t, copy, true);
        addRow(t, weighing(kMarch1, 1000));
        auto outside = weighing(kMarch1 + 1, 1);  // the host has it too, outside the range
        for (auto& [name, v] : outside)
            if (name == "TRUCK") v = xbase::Value::text("LOCAL ONLY");
        addRow(t, outside);
    });
    withTable(cx, 3, [&](store::Table& t) {
        addRow(t, codeRow(3, "LOCAL1", 5));
        addRow(t, codeRow(3, "CDEL", 5));
    });
    withTable(cx, 8, [&](store::Table& t) { addRow(t, codeRow(8, "ADMIN", 9)); });
}

PullRequest everything(std::string telephone = "") {
    return PullRequest{"admin", "secret", kMarch1, kMarch1, "111111111", std::move(telephone)};
}

// A pseudo-terminal pair made here: the host opens the device, the caller the master.
struct Cable {
    int master = -1;
    std::string device;
    Cable() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        device = ::ptsname(master);
        termios t{};
        ::tcgetattr(master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
    }
    ~Cable() {
        if (master >= 0) ::close(master);
    }
};

// The simulator's two modems, running on their own thread.
struct Modems {
    explicit Modems(modemsim::Settings s) : sim(s) {
        opened = sim.open();
        if (opened) thread = std::thread([this] { sim.run(stop); });
    }
    ~Modems() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    static modemsim::Settings fast() {
        modemsim::Settings s;
        s.ringInterval = 0.3;  // the sites' clocks run ten times faster
        s.guardTime = 0.03;
        return s;
    }
    modemsim::ModemSim sim;
    bool opened = false;
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::array<std::string, 4> onCom2(const std::string& device) { return {"", device, "", ""}; }

// A free local port for a listening host; 0 when none could be had.
int freePort() {
    auto probe = platform::ListenPort::open("tcp-listen://127.0.0.1:0");
    return probe ? probe->localPort() : 0;
}

// The host listening on a free local TCP port; the caller's ports lead there.
struct TcpLink {
    explicit TcpLink(core::Context& host)
        : port(freePort()),
          address("127.0.0.1:" + std::to_string(port)),
          hostPorts(onCom2("tcp-listen://" + address)),
          callerPorts(onCom2("tcp://" + address)),
          hosting(host, hostPorts) {}
    int port;
    std::string address;
    platform::SystemPortFactory hostPorts, callerPorts;
    HostThread hosting;
};

// Reads from a caller's own connection into `got` until it holds `what` or `until`.
bool readUntil(platform::TcpPort& from, std::string& got, const std::string& what,
               std::chrono::steady_clock::time_point until) {
    char buf[512];
    while (got.find(what) == std::string::npos && std::chrono::steady_clock::now() < until) {
        if (std::size_t n = from.read(buf, sizeof buf))
            got.append(buf, n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got.find(what) != std::string::npos;
}

// The host hosting on side A of the two modems; the caller's ports lead to side B.
struct ModemLink {
    explicit ModemLink(core::Context& host)
        : hostPorts(onCom2(modems.sim.path(0))), callerPorts(onCom2(modems.sim.path(1))), hosting(host, hostPorts) {}
    Modems modems{Modems::fast()};
    platform::SystemPortFactory hostPorts, callerPorts;
    HostThread hosting;
};

// The host hosting on the device end of a cable; the caller's ports lead to the other.
struct CableLink {
    explicit CableLink(core::Context& host)
        : hostPorts(onCom2(cable.device)), callerPorts(cable.master), hosting(host, hostPorts) {}
    Cable cable;
    platform::SystemPortFactory hostPorts;
    MasterPortFactory callerPorts;
    HostThread hosting;
};

struct LinkTest : ::testing::Test {
    FastClock hostClock, callerClock;
    LinkSite host{hostClock}, caller{callerClock};
    std::vector<std::string> waits;
};

}  // namespace

// A day of 500 weighings, its audit records and all nine data sets over a direct cable.
TEST_F(LinkTest, FullPullOverACable) {
    fillHost(host.cx, kMarch1, 500);
    fillCaller(caller.cx);
    const Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    ASSERT_EQ(hostData.at(1).size(), 499u);  // the deleted one is not there to send

    CableLink link(host.cx);
    ASSERT_FALSE(link.cable.device.empty());
    ASSERT_TRUE(link.hosting.ready());

    PullSession pull(caller.cx, link.callerPorts);
    pull.onWait = [&](const std::string& s) { waits.push_back(s); };
    EXPECT_TRUE(pull.FILEPULL(everything()));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    EXPECT_EQ(caller.ui.shown.back().title, "  MODEM DATA REMOTE");
    expectPulled(hostData, before, snapshot(caller.cx, kMarch1, kMarch1));

    // What stayed local: the weighing outside the range, the company the host did not
    // send (its own copy is deleted there).
    auto outside = linesOf(caller.cx, 1, kMarch1 + 1, kMarch1 + 1);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_NE(outside.begin()->second.find("LOCAL ONLY"), std::string::npos);
    auto companies = linesOf(caller.cx, 3);
    EXPECT_NE(companies[xbase::padTo("CDEL", 10)].find("COMPANY CDEL 5"), std::string::npos);
    // The two audit records of one moment both arrived (expectPulled tells them apart).
    const auto audit = linesOf(caller.cx, 2, kMarch1, kMarch1);
    EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                            [](const auto& a) { return a.second.find("12:00:00") != std::string::npos; }),
              2);

    int total = 0;
    for (const auto& [type, lines] : hostData) total += static_cast<int>(lines.size());
    EXPECT_EQ(pull.recordsMerged(), total);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "READING  FILE  1-1");
    EXPECT_EQ(link.hosting.session.callsCompleted(), 1);
}

// An edit of two fields in one save writes two audit records of one second; the caller
// has a record of its own of that second. All three are there after the pull, and after
// a second pull of the same day still three.
TEST_F(LinkTest, AuditRecordsOfOneSecondAllArrive) {
    const Row price = auditRow(kMarch1, "09:15:30", "0000000007", "PRICE");
    const Row truck = auditRow(kMarch1, "09:15:30", "0000000007", "TRUCK");
    const Row own = auditRow(kMarch1, "09:15:30", "0000000042", "DELETE");
    withTable(host.cx, 2, [&](store::Table& t) {
        addRow(t, price);
        addRow(t, truck);
    });
    withTable(caller.cx, 2, [&](store::Table& t) { addRow(t, own); });
    withTable(host.cx, 8, [&](store::Table& t) {
        addRow(t, {{"CODE", xbase::Value::text("ADMIN")},
                   {"TRUSTEE", xbase::Value::text(core::allRights())},
                   {"PASS_W", xbase::Value::text(core::ENCRYPT("SECRET"))}});
    });
    const auto hostAudit = linesOf(host.cx, 2);
    ASSERT_EQ(hostAudit.size(), 2u);

    CableLink link(host.cx);
    ASSERT_FALSE(link.cable.device.empty());
    ASSERT_TRUE(link.hosting.ready());
    PullSession pull(caller.cx, link.callerPorts);
    PullRequest auditOnly = everything();
    auditOnly.selection = " 1";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("pull " + std::to_string(round));
        EXPECT_TRUE(pull.FILEPULL(auditOnly));
        EXPECT_EQ(pull.recordsMerged(), 2);
        const auto atCaller = linesOf(caller.cx, 2);
        EXPECT_EQ(recordCount(caller.cx, 2), 3);
        for (const auto& [key, line] : hostAudit) EXPECT_EQ(atCaller.count(key), 1u) << line;
        EXPECT_TRUE(std::any_of(atCaller.begin(), atCaller.end(),
                                [](const auto& a) { return a.second.find("0000000042") != std::string::npos; }));
    }
}

// A weighing with every number at its field's limit and one with values too wide for 4
// decimals on the line: the pull completes, the values that could not go whole are
// counted at both ends (rounded ones as they came, the others stored as 0), and every
// other record of the day arrives as it is.
TEST_F(LinkTest, ValuesAtTheirLimitsDoNotStopAPull) {
    fillHost(host.cx, kMarch1, 60);
    auto set = [](Row row, const std::map<std::string, double>& values) {
        for (auto& [name, v] : row)
            if (auto it = values.find(name); it != values.end()) v = xbase::Value::number(it->second, 12, 4);
        return row;
    };
    const Row limits = set(weighing(kMarch1, 601), {{"PRICE", 9999999.9999},
                                                    {"RATE", 999999.999},
                                                    {"VAT_R", 9999999.99},
                                                    {"W1", 999999},
                                                    {"W2", 999999},
                                                    {"ADJ_W1", 9999999.9999},
                                                    {"ADJ_W2", -999999.9999},
                                                    {"ADJ_M", -999999.9999},
                                                    {"PRINT1", 99},
                                                    {"PRINT2", 99},
                                                    {"SCALEIN", 9},
                                                    {"SCALEOUT", 9}});
    const Row decimals = set(weighing(kMarch1, 602), {{"PRICE", 123456.7891}, {"ADJ_M", -99999.9999}});
    withTable(host.cx, 1, [&](store::Table& t) {
        addRow(t, limits);
        addRow(t, decimals);
    });
    Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    auto keyOf = [](const Row& row) {
        std::string tmin, ticket;
        for (const auto& [name, v] : row) {
            if (name == "TMIN") tmin = v.str();
            if (name == "TICKET1") ticket = v.str();
        }
        return xbase::dtos(kMarch1) + tmin + ticket;
    };
    const std::string limitsKey = keyOf(limits), decimalsKey = keyOf(decimals);
    ASSERT_EQ(hostData.at(1).erase(limitsKey) + hostData.at(1).erase(decimalsKey), 2u);

    CableLink link(host.cx);
    ASSERT_FALSE(link.cable.device.empty());
    ASSERT_TRUE(link.hosting.ready());
    PullSession pull(caller.cx, link.callerPorts);
    EXPECT_TRUE(pull.FILEPULL(everything()));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    EXPECT_EQ(caller.ui.lastText(), "RECEIVE:<< COMPLETED >>\nVALUES NOT RECEIVED IN FULL: 6 (2 ROUNDED, 4 AS 0)");
    EXPECT_EQ(pull.valueCounts(), (ValueCounts{2, 4}));
    EXPECT_TRUE(link.hosting.shows("VALUES NOT SENT IN FULL: 6 (2 ROUNDED, 4 AS 0)", 0));
    EXPECT_TRUE(link.hosting.shows("WAITING FOR CLIENT !", 0));

    Snapshot after = snapshot(caller.cx, kMarch1, kMarch1);
    const auto pulledLimits = after.at(1).find(limitsKey);
    const auto pulledDecimals = after.at(1).find(decimalsKey);
    ASSERT_NE(pulledLimits, after.at(1).end());
    ASSERT_NE(pulledDecimals, after.at(1).end());
    const RecordLayout& l = layoutOf(kWeighingData);
    auto column = [&](const std::string& line, const char* field) {
        const Column* c = l.column(field);
        return xbase::trimBlanks(
            line.substr(static_cast<std::size_t>(c->start - 1), static_cast<std::size_t>(c->width)));
    };
    const struct {
        const std::string& line;
        const char* field;
        const char* text;
    } values[] = {
        {pulledLimits->second, "PRICE", "0.0000"},       {pulledLimits->second, "ADJ_W1", "0.0000"},
        {pulledLimits->second, "ADJ_W2", "0.0000"},      {pulledLimits->second, "ADJ_M", "0.0000"},
        {pulledLimits->second, "RATE", "999999.999"},    {pulledLimits->second, "VAT_R", "9999999.99"},
        {pulledLimits->second, "W1", "999999"},          {pulledLimits->second, "PRINT2", "99"},
        {pulledLimits->second, "SCALEOUT", "9"},         {pulledDecimals->second, "PRICE", "123456.789"},
        {pulledDecimals->second, "ADJ_M", "-100000.00"},
    };
    for (const auto& v : values) EXPECT_EQ(column(v.line, v.field), v.text) << v.field;
    after.at(1).erase(limitsKey);
    after.at(1).erase(decimalsKey);
    expectPulled(hostData, before, after);
}

// Dialling through two modems; a byte damaged on the way is sent again.
TEST_F(LinkTest, ModemPullWithADamagedLine) {
    fillHost(host.cx, kMarch1, 60);
    const Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    ModemLink link(host.cx);
    ASSERT_TRUE(link.hosting.ready()) << link.modems.sim.error();
    std::vector<std::string> events;
    std::mutex m;
    link.modems.sim.onEvent = [&](const std::string& e) {
        std::lock_guard<std::mutex> g(m);
        events.push_back(e);
    };
    EXPECT_EQ(link.modems.sim.command("corrupt A 1000"), "ok corrupt A 1000");  // inside the 4th line

    PullSession pull(caller.cx, link.callerPorts);
    pull.onWait = [&](const std::string& s) { waits.push_back(s); };
    EXPECT_TRUE(pull.FILEPULL(everything("5551234")));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    expectPulled(hostData, before, snapshot(caller.cx, kMarch1, kMarch1));
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "DIAL No.5551234");
    // The simulator reports the caller's hang-up on its own thread, maybe a moment after
    // the pull has returned.
    const auto seen = [&](const char* event) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m);
                if (std::find(events.begin(), events.end(), event) != events.end()) return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    EXPECT_TRUE(seen("CORRUPT A 1000"));
    EXPECT_TRUE(seen("B ESCAPE"));  // the caller hung up
}

// The line goes dead in the middle: the pull ends incomplete with every record merged so
// far whole, and the host, back to waiting, serves the next call completely.
TEST_F(LinkTest, CutLineLeavesWholeRecordsAndTheHostGoesOn) {
    fillHost(host.cx, kMarch1, 60);
    const Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    ModemLink link(host.cx);
    ASSERT_TRUE(link.hosting.ready());
    link.modems.sim.command("cut A 5000");  // in the 19th weighing

    PullSession pull(caller.cx, link.callerPorts);
    EXPECT_FALSE(pull.FILEPULL(everything("5551234")));
    EXPECT_EQ(pull.message(), "PULLING INCOMPLETED !");
    // 18 whole lines came before the cut (fewer if a line had to be sent twice).
    EXPECT_GE(pull.recordsMerged(), 1);
    EXPECT_LE(pull.recordsMerged(), 18);
    const auto merged = linesOf(caller.cx, 1, kMarch1, kMarch1);
    EXPECT_EQ(static_cast<int>(merged.size()), pull.recordsMerged());
    for (const auto& [key, line] : merged) EXPECT_EQ(line, hostData.at(1).at(key));

    EXPECT_TRUE(pull.FILEPULL(everything("5551234")));
    expectPulled(hostData, before, snapshot(caller.cx, kMarch1, kMarch1));
    EXPECT_EQ(link.hosting.session.callsAnswered(), 2);
    EXPECT_EQ(link.hosting.session.callsCompleted(), 1);
}

// The host's modem rings, the host answers, and the line reports no carrier: nothing is
// sent, and the caller never connects.
TEST_F(LinkTest, RingThenNoCarrier) {
    fillHost(host.cx, kMarch1, 5);
    ModemLink link(host.cx);
    ASSERT_TRUE(link.hosting.ready());
    link.modems.sim.command("answer nocarrier");
    PullSession pull(caller.cx, link.callerPorts);
    EXPECT_FALSE(pull.FILEPULL(everything("5551234")));
    EXPECT_EQ(pull.message(), "NO ANSWER !");
    ASSERT_EQ(caller.ui.shown.size(), 1u);
    const auto statuses = link.hosting.statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "COMMUNICATION..."), statuses.end());
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), "CONNECTION..."), statuses.end());
    EXPECT_EQ(link.hosting.session.callsAnswered(), 0);
    EXPECT_EQ(recordCount(caller.cx, 3), 0);
}

// A modem that never answers: the host's line never rings; the caller gives up after its
// minute, hangs up and says nobody answered.
TEST_F(LinkTest, NobodyAnswers) {
    ModemLink link(host.cx);
    ASSERT_TRUE(link.hosting.ready());
    EXPECT_EQ(link.modems.sim.command("answer noanswer"), "ok answer noanswer");
    PullSession pull(caller.cx, link.callerPorts);
    const auto from = callerClock.monotonic();
    EXPECT_FALSE(pull.FILEPULL(everything("5551234")));
    EXPECT_GE(callerClock.monotonic() - from, std::chrono::seconds(60));
    EXPECT_EQ(pull.message(), "NO ANSWER !");
    ASSERT_EQ(caller.ui.shown.size(), 1u);
    EXPECT_EQ(caller.ui.shown[0].text, "NO ANSWER !");
    const auto statuses = link.hosting.statuses();
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), "COMMUNICATION..."), statuses.end());
}

// A host listening on TCP takes one caller at a time and goes on after a broken call.
TEST_F(LinkTest, ListeningHostOverTcp) {
    fillHost(host.cx, kMarch1, 40);
    const Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    TcpLink link(host.cx);
    ASSERT_NE(link.port, 0);
    ASSERT_TRUE(link.hosting.ready());

    // A caller that breaks off after its first record.
    {
        auto raw = platform::TcpPort::open("tcp://" + link.address);
        ASSERT_TRUE(raw);
        raw->write("RING\r\n");
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto waitFor = [&](const std::string& what) { return readUntil(*raw, got, what, until); };
        ASSERT_TRUE(waitFor("ATA\r"));
        raw->write("CONNECT\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raw->write(buildRequestLine(Request{"ADMIN", "SECRET", kMarch1, kMarch1, "111111111"}));
        ASSERT_TRUE(waitFor("\r\n"));  // the first record line
    }

    // The next caller is served; one more that comes meanwhile is refused: its
    // connection is closed at once, it never hears "ATA".
    PullSession pull(caller.cx, link.callerPorts);
    std::atomic<bool> transferring{false};
    pull.onWait = [&](const std::string&) { transferring = true; };
    std::string intruderGot = "?";
    bool intruderClosed = false;
    std::thread intruder([&] {
        while (!transferring) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(link.port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            (void)!::send(s, "RING\r\n", 6, MSG_NOSIGNAL);
            timeval tv{5, 0};
            ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char buf[64];
            intruderGot.clear();
            ssize_t n;
            while ((n = ::recv(s, buf, sizeof buf, 0)) > 0) intruderGot.append(buf, static_cast<std::size_t>(n));
            // Closed at once: an end of stream, or a reset when what it sent was unread.
            intruderClosed = n == 0 || (n < 0 && errno == ECONNRESET);
        }
        ::close(s);
    });
    EXPECT_TRUE(pull.FILEPULL(everything()));
    intruder.join();
    EXPECT_EQ(intruderGot, "");
    EXPECT_TRUE(intruderClosed);
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    expectPulled(hostData, before, snapshot(caller.cx, kMarch1, kMarch1));
    EXPECT_EQ(link.hosting.session.callsAnswered(), 2);
    EXPECT_EQ(link.hosting.session.callsCompleted(), 1);
}

// A caller over TCP that connects and then says nothing is hung up on within the
// request's wait; a pull right after it completes.
TEST_F(LinkTest, SilentCallerOverTcpIsHungUpAndThePullAfterItCompletes) {
    fillHost(host.cx, kMarch1, 5);
    const Snapshot hostData = snapshot(host.cx, kMarch1, kMarch1);
    const Snapshot before = snapshot(caller.cx, kMarch1, kMarch1);
    TcpLink link(host.cx);
    ASSERT_NE(link.port, 0);
    ASSERT_TRUE(link.hosting.ready());

    const auto from = std::chrono::steady_clock::now();
    auto silent = platform::TcpPort::open("tcp://" + link.address);
    ASSERT_TRUE(silent);
    silent->write("RING\r\n");
    std::string got;
    const auto until = from + std::chrono::seconds(20);
    ASSERT_TRUE(readUntil(*silent, got, "ATA\r", until));
    silent->write("CONNECT\r\n");
    // Then nothing: the host ends the call and hangs up.
    EXPECT_TRUE(readUntil(*silent, got, "+++ATH\r", until));
    EXPECT_EQ(got, "ATA\r<< READ ERROR >>\r\n<< INCOMPLETED >>\r\n+++ATH\r");
    for (; !(silent->takeErrors(nullptr) & ports::kCeIoe) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The request's 10 seconds on a clock ten times faster, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(6));
    silent.reset();

    PullSession pull(caller.cx, link.callerPorts);
    EXPECT_TRUE(pull.FILEPULL(everything()));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    expectPulled(hostData, before, snapshot(caller.cx, kMarch1, kMarch1));
}
