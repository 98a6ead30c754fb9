// The simulator's two modems: commands, rings, the call outcomes, the line's pace, and
// the faults it makes on request.
#include <gtest/gtest.h>

#include "ModemPair.h"

using modemsim::ModemPair;
using modemsim::Settings;

namespace {

struct Pair {
    explicit Pair(Settings s = quiet()) : m(s) {}
    static Settings quiet() {
        Settings s;
        s.echo = false;
        return s;
    }
    std::string run(int side, const std::string& bytes, double at) {
        t = at;
        m.input(side, bytes, t);
        m.tick(t);
        return m.takeOutput(side);
    }
    std::string out(int side, double at) {
        t = at;
        m.tick(t);
        return m.takeOutput(side);
    }
    // Dials from B, answers at A.
    void connect() {
        run(1, "ATDT5551234\r", 0);
        ASSERT_EQ(out(0, 0), "\r\nRING\r\n");
        ASSERT_EQ(run(0, "ATA\r", 0.1), "\r\nCONNECT 9600\r\n");
        ASSERT_EQ(out(1, 0.1), "\r\nCONNECT 9600\r\n");
    }
    ModemPair m;
    double t = 0;
};

}  // namespace

TEST(ModemSim, CommandsRingsAndTheCall) {
    Settings s;  // echo on, as after ATZ
    s.ringInterval = 2;
    Pair p(s);
    EXPECT_EQ(p.run(0, "ATS0=0\r", 0), "ATS0=0\r\r\nOK\r\n");
    EXPECT_EQ(p.run(0, "ATQ0V1E0\r", 0), "ATQ0V1E0\r\r\nOK\r\n");  // echo off from here
    EXPECT_EQ(p.run(0, "XYZ\r", 0), "");                           // not a command
    EXPECT_EQ(p.run(0, "ATJ\r", 0), "\r\nERROR\r\n");
    p.run(1, "ATDT5551234\r", 1);
    EXPECT_EQ(p.out(0, 1), "\r\nRING\r\n");
    EXPECT_EQ(p.out(0, 2.9), "");
    EXPECT_EQ(p.out(0, 3), "\r\nRING\r\n");
    EXPECT_EQ(p.run(0, "ATA\r", 3.5), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(p.out(1, 3.5), "\r\nCONNECT 9600\r\n");
    // Data both ways, then the caller escapes and hangs up: the host gets NO CARRIER.
    EXPECT_EQ(p.run(0, "LINE\r\n", 4), "");
    EXPECT_EQ(p.out(1, 4), "LINE\r\n");
    p.run(1, "+++", 5);
    EXPECT_EQ(p.out(1, 5.2), "");
    EXPECT_EQ(p.out(1, 5.5), "\r\nOK\r\n");
    EXPECT_EQ(p.out(0, 5.5), "+++");  // the plus signs were data until the guard time
    EXPECT_EQ(p.run(1, "ATH\r", 6), "ATH\r\r\nOK\r\n");
    EXPECT_EQ(p.out(0, 6), "\r\nNO CARRIER\r\n");
}

TEST(ModemSim, OutcomesAsTold) {
    Pair p;
    EXPECT_EQ(p.m.command("answer busy", 0), "ok answer busy");
    EXPECT_EQ(p.run(1, "ATDT1\r", 0), "\r\nBUSY\r\n");
    EXPECT_EQ(p.out(0, 0), "");
    p.m.command("answer nocarrier", 0);
    p.run(1, "ATDT1\r", 1);
    EXPECT_EQ(p.out(0, 1), "\r\nRING\r\n");
    EXPECT_EQ(p.run(0, "ATA\r", 1.5), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(p.out(1, 1.5), "\r\nNO CARRIER\r\n");
    // Nobody answers: after the rings the caller hears no carrier.
    p.m.command("answer connect", 0);
    p.run(1, "ATDT1\r", 10);
    std::string host, caller;
    for (double t = 10; t < 40; t += 0.5) {
        host += p.out(0, t);
        caller += p.m.takeOutput(1);
    }
    EXPECT_EQ(caller, "\r\nNO CARRIER\r\n");
    EXPECT_NE(host.find("RING"), std::string::npos);
    // Nobody picks up at all: no ring there, and the caller hears nothing until it gives
    // up and hangs up; the next call rings again.
    EXPECT_EQ(p.m.command("answer noanswer", 0), "ok answer noanswer");
    p.run(1, "ATDT1\r", 50);
    host.clear();
    caller.clear();
    for (double t = 50; t < 200; t += 0.5) {
        host += p.out(0, t);
        caller += p.m.takeOutput(1);
    }
    EXPECT_EQ(host, "");
    EXPECT_EQ(caller, "");
    EXPECT_EQ(p.run(1, "ATH\r", 200), "\r\nOK\r\n");
    p.m.command("answer connect", 0);
    p.run(1, "ATDT1\r", 201);
    EXPECT_EQ(p.out(0, 201), "\r\nRING\r\n");
    EXPECT_EQ(p.m.command("bogus", 0).rfind("error", 0), 0u);
}

TEST(ModemSim, LinePaceDamageAndCut) {
    Settings s = Pair::quiet();
    s.bytesPerSecond = 960;
    Pair p(s);
    p.connect();
    std::vector<std::pair<char, double>> delivered;
    p.m.onDeliver = [&](int from, char byte, double at) {
        if (from == 0) delivered.emplace_back(byte, at);
    };
    // 96 bytes take a tenth of a second; nothing arrives before its time.
    p.run(0, std::string(96, 'x'), 1);
    EXPECT_EQ(p.out(1, 1.0505).size(), 48u);
    EXPECT_EQ(p.out(1, 1.2).size(), 48u);
    ASSERT_EQ(delivered.size(), 96u);
    EXPECT_NEAR(delivered.front().second, 1 + 1 / 960.0, 1e-9);
    EXPECT_NEAR(delivered.back().second, 1.1, 1e-9);

    EXPECT_EQ(p.m.command("corrupt A 99", 0), "ok corrupt A 99");  // counted from the call's start
    p.run(0, "abcd", 2);
    EXPECT_EQ(p.out(1, 3), "abbd");  // byte 99 'c' ^ 1
    EXPECT_EQ(p.m.command("cut A 102", 0), "ok cut A 102");
    p.run(0, "1234", 4);
    EXPECT_EQ(p.out(1, 5), "12");
    p.run(1, "OK\r\n", 5);
    EXPECT_EQ(p.out(0, 6), "");  // silent both ways
    EXPECT_EQ(p.m.command("drop", 0), "ok drop");
    EXPECT_EQ(p.out(0, 6), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(p.out(1, 6), "\r\nNO CARRIER\r\n");
}

TEST(ModemSim, ClosingThePortHangsUp) {
    Pair p;
    p.connect();
    p.m.closed(1, 2);
    EXPECT_EQ(p.out(0, 2), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(p.run(1, "ATDT1\r", 3), "");  // a new call after the port is opened again
    EXPECT_EQ(p.out(0, 3), "\r\nRING\r\n");
}
