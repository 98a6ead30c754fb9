/*
 * Tests the OutputController, which sends one 8-byte command of a four-bit output pattern on a
 * serial port and waits for an OK reply. Each exchange opens the port, writes, reads until CR LF
 * and closes again, and it is retried while its two seconds last. Tests run against in-memory
 * lines whose onWrite and onRead hooks play the controller, and time is measured on a ManualClock.
 * send chooses a pattern from OutputSettings by event and direction, and sendReset sends the idle
 * pattern. The last test drives the reset through the program's startup configuration reader.
 */
#include "scale/OutputController.h"

#include <gtest/gtest.h>

#include "TestContext.h"
#include "core/Startup.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"

namespace {

using namespace scale;
using namespace std::chrono_literals;

TEST(OutputController, CommandBytes) {
    struct Case {
        int pattern;
        const char* bits;
    };
    // The cases match the last four characters of the clamped 8-bit text: 1000 clamps to 255 and
    // gives "1111", not the low bits of 1000, 17 keeps only "0001", and -1 clamps to 0.
    const Case cases[] = {{0, "0000"},   {1, "0001"},    {6, "0110"},
                          {15, "1111"},  {17, "0001"},  // bits above bit 3 are not sent
                          {255, "1111"}, {1000, "1111"}, {-1, "0000"}};
    for (Case c : cases) {
        std::string cmd = OutputController::command(c.pattern);
        ASSERT_EQ(cmd.size(), 8u);
        // The command is STX, 0xFF, four bit characters and CR LF.
        EXPECT_EQ(cmd, std::string("\x02\xFF", 2) + c.bits + "\r\n") << c.pattern;
    }
    EXPECT_EQ(OutputController::command(17), OutputController::command(1));
}

struct OutputFixture : ::testing::Test {
    ScaleSettings scales;
    OutputSettings outputs;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    OutputController ctl{outputs, scales, serial, clock};

    // Returns the time that one OUTPORTIO call advanced the clock.
    std::chrono::steady_clock::duration timed(int pattern) {
        auto t0 = clock.monotonic();
        ctl.OUTPORTIO(pattern);
        return clock.monotonic() - t0;
    }
    // The reply is queued on every write, as a controller that acknowledges at once.
    void answerOk(const char* port) {
        serial.line(port).onWrite = [](std::string_view, ports::MemoryLine& l) { l.send("OK\r\n"); };
    }
};

TEST_F(OutputFixture, AControllerAnsweringOkEndsTheExchangeAtOnce) {
    outputs.ioPort = 2;
    answerOk("COM2");
    EXPECT_LT(timed(6), 50ms);
    EXPECT_EQ(serial.line("COM2").written, OutputController::command(6));
    EXPECT_EQ(serial.line("COM2").opens, 1);
    EXPECT_FALSE(serial.line("COM2").isOpen());  // closed after the exchange
    // The controller line is set to 9600 baud.
    EXPECT_EQ(serial.line("COM2").lastState.baud, 9600u);
}

TEST_F(OutputFixture, AReplyInPiecesCompletesAtCrLf) {
    outputs.ioPort = 1;
    int reads = 0;
    // The reply arrives in three pieces, so only the final LF completes it. All nine reads happen
    // within one open.
    serial.line("COM1").onRead = [&](ports::MemoryLine& l) {
        if (++reads == 3) l.send("O");
        if (reads == 6) l.send("K\r");
        if (reads == 9) l.send("\n");
    };
    auto took = timed(1);
    EXPECT_LT(took, 2s);
    EXPECT_EQ(reads, 9);
    EXPECT_EQ(serial.line("COM1").opens, 1);
}

TEST_F(OutputFixture, NoAnswerCostsTwoSecondsAndOneCommand) {
    outputs.ioPort = 2;
    // No reply: the exchange waits out its two seconds, and the command is sent once, not
    // repeated.
    auto took = timed(1);
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 2s + 50ms);
    EXPECT_EQ(serial.line("COM2").written, OutputController::command(1));
}

TEST_F(OutputFixture, AFailedStepIsTriedAgainWhileTimeRemains) {
    outputs.ioPort = 2;
    ports::MemoryLine& l = serial.line("COM2");
    // A port error right after the command: the whole exchange is repeated.
    int writes = 0;
    // An error on the first write makes the exchange start over, so the command is written twice
    // and the second reply is accepted.
    l.onWrite = [&](std::string_view, ports::MemoryLine& line) {
        if (++writes == 1)
            line.errors = ports::kCeIoe;
        else
            line.send("OK\r\n");
    };
    EXPECT_LT(timed(3), 2s);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(l.written, OutputController::command(3) + OutputController::command(3));

    // A port that cannot be opened: tried until the 2 seconds are over, nothing sent.
    ports::MemoryLine& busy = serial.line("COM4");
    busy.refuseOpen = true;
    outputs.ioPort = 4;
    // Every open fails, so retries fill the two seconds and nothing is written.
    auto took = timed(3);
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 2s + 100ms);
    EXPECT_TRUE(busy.written.empty());
}

TEST_F(OutputFixture, EventsFollowTheDirectionAndOnlyWhenAControllerIsSet) {
    outputs.patterns = {1, 2, 3, 4, 5, 6};
    outputs.idlePattern = 9;
    // "I/O" 0 or 255: no port is opened at any event.
    for (int io : {0, 255, -1}) {
        outputs.ioPort = io;
        ctl.send(OutputEvent::EntryStarted, 0);
        ctl.sendReset();
    }
    EXPECT_EQ(serial.line("COM1").opens + serial.line("COM2").opens, 0);

    outputs.ioPort = 1;
    answerOk("COM1");
    struct Case {
        OutputEvent event;
        int direction;
        int pattern;
    };
    // With direction 0, the three events use the first three patterns, and with direction 3 the
    // next three. EntryStarted with direction 3 sends pattern 4.
    const Case cases[] = {{OutputEvent::EntryStarted, 0, 1}, {OutputEvent::Reading, 0, 2},
                          {OutputEvent::WeightTaken, 0, 3},  {OutputEvent::EntryStarted, 3, 4},
                          {OutputEvent::Reading, 3, 5},      {OutputEvent::WeightTaken, 3, 6}};
    for (Case c : cases) {
        serial.line("COM1").written.clear();
        ctl.send(c.event, c.direction);
        EXPECT_EQ(serial.line("COM1").written, OutputController::command(c.pattern));
    }
    serial.line("COM1").written.clear();
    // sendReset sends idlePattern, 9 here.
    ctl.sendReset();
    EXPECT_EQ(serial.line("COM1").written, OutputController::command(9));
}

TEST_F(OutputFixture, AControllerPortWithoutASettingStringSendsNothing) {
    // Port 7 has no setting string, so nothing is opened and no time is spent.
    outputs.ioPort = 7;
    EXPECT_EQ(timed(1), 0s);
    EXPECT_EQ(serial.line("COM7").opens, 0);
}

TEST(OutputReset, TheProgramsStartUpResetGoesToTheOutputController) {
    testsupport::TestContext t;
    testsupport::TempDir dir{"ts-reset"};
    ports::MemoryLine& com2 = t.serial.line("COM2");
    com2.onWrite = [](std::string_view, ports::MemoryLine& line) { line.send("OK\r\n"); };
    // With I/O=2 and Reset=6, reading the configuration sends pattern 6 as "0110" on COM2, and
    // COM1 is never opened.
    testsupport::TempDir::write(dir.file("TRUCK.INI"), "[Comm]\r\nI/O=2\r\nReset=6\r\n");
    core::readConfiguration(t.cx, dir.file("TRUCK.INI"), scale::outputReset(t.cx));
    EXPECT_EQ(com2.written, std::string("\x02\xFF"
                                        "0110\r\n"));
    EXPECT_EQ(t.serial.line("COM1").opens, 0);
}

}  // namespace
