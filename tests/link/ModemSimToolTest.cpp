// modem-sim as a program: where its two sides are, calls as told on the command line and
// on its standard input, data across.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/SystemPortFactory.h"
#include "ports/CommApi.h"

namespace {

// What arrives on a port within `ms` milliseconds, until `until` is among it.
std::string readUntil(ports::SerialPort& port, const std::string& until, int ms = 3000) {
    std::string got;
    char buf[256];
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
        if (std::size_t n = port.read(buf, sizeof buf))
            got.append(buf, n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

}  // namespace

TEST(ModemSimTool, CallsAsToldAndDataAcross) {
    testsupport::TempDir dir("ts-modem-sim");
    testsupport::ChildProcess sim({TS_BINARY_DIR "/tools/modem-sim/modem-sim", "--answer", "busy", "--no-echo",
                                   "--ring-ms", "200", "--link-a", dir.file("modemA"), "--events"},
                                  true);
    ASSERT_TRUE(sim.started());
    const std::string a = sim.waitFor("A ", 5), b = sim.waitFor("B ", 5);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    char target[256] = {};
    ASSERT_GT(::readlink(dir.file("modemA").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), a.substr(2));

    platform::SystemPortFactory ports({a.substr(2), b.substr(2), "", ""});
    auto host = ports.open("COM1", 1024, 1024);
    auto caller = ports.open("COM2", 1024, 1024);
    ASSERT_TRUE(host && caller);
    caller->write("ATDT5551234\r");
    EXPECT_NE(readUntil(*caller, "BUSY").find("\r\nBUSY\r\n"), std::string::npos);

    sim.write("answer connect\n");
    EXPECT_EQ(sim.waitFor("ok", 3), "ok answer connect");
    caller->write("ATDT5551234\r");
    EXPECT_NE(readUntil(*host, "RING").find("RING"), std::string::npos);
    host->write("ATA\r");
    EXPECT_NE(readUntil(*host, "CONNECT 9600").find("CONNECT 9600"), std::string::npos);
    EXPECT_NE(readUntil(*caller, "CONNECT 9600").find("CONNECT 9600"), std::string::npos);
    host->write(" 9DAILY\r\n");
    EXPECT_EQ(readUntil(*caller, "\r\n"), " 9DAILY\r\n");
    sim.write("status\n");
    EXPECT_EQ(sim.waitFor("ok A", 3).substr(0, 25), "ok A online B online rate");

    // The caller closes its port: the host's modem reports the carrier lost.
    caller.reset();
    EXPECT_NE(readUntil(*host, "NO CARRIER").find("NO CARRIER"), std::string::npos);
    sim.write("quit\n");
    EXPECT_EQ(sim.waitFor("ok", 3), "ok quit");
}

// Every outcome its help lists is taken on the command line: with noanswer the far end
// never rings and the caller hears nothing until it hangs up.
TEST(ModemSimTool, NoAnswerAsHelpSays) {
    testsupport::ChildProcess help({TS_BINARY_DIR "/tools/modem-sim/modem-sim", "--help"});
    std::vector<std::string> text;
    EXPECT_EQ(help.finish(text, 10), 0);
    bool listed = false;
    for (const std::string& l : text) listed = listed || l.find("noanswer") != std::string::npos;
    EXPECT_TRUE(listed);

    testsupport::ChildProcess sim(
        {TS_BINARY_DIR "/tools/modem-sim/modem-sim", "--answer", "noanswer", "--no-echo", "--ring-ms", "100"}, true);
    ASSERT_TRUE(sim.started());
    const std::string a = sim.waitFor("A ", 5), b = sim.waitFor("B ", 5);
    ASSERT_FALSE(a.empty()) << "the option was refused";
    ASSERT_FALSE(b.empty());
    platform::SystemPortFactory ports({a.substr(2), b.substr(2), "", ""});
    auto host = ports.open("COM1", 1024, 1024);
    auto caller = ports.open("COM2", 1024, 1024);
    ASSERT_TRUE(host && caller);
    caller->write("ATDT5551234\r");
    EXPECT_EQ(readUntil(*host, "RING", 500), "");
    EXPECT_EQ(readUntil(*caller, "\r\n", 100), "");
    caller->write("ATH\r");
    EXPECT_EQ(readUntil(*caller, "OK\r\n"), "\r\nOK\r\n");
    sim.write("quit\n");
    EXPECT_EQ(sim.waitFor("ok", 3), "ok quit");
}
