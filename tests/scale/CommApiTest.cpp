/*
 * Exercises the serial-port calls and the scale helpers built on them, using in-memory lines from
 * a MemoryPortFactory and a ManualClock so that elapsed time is read from the clock. OPENCOMM
 * yields a PortHandle that READCOMM, GETCOMMERROR and CLOSECOMM act on, while the factory's lines
 * expose what was written, the last line state, the open count and whether the port is open. COPEN
 * fills a ReadingSlot from a port's setting string, SCOMM sends one line with retries, and DELAY
 * waits on the clock.
 */
#include "scale/ScaleComm.h"

#include <gtest/gtest.h>

#include "ports/Clock.h"
#include "ports/MemoryPort.h"

namespace {

using namespace scale;
using namespace std::chrono_literals;

TEST(CommApi, ReadcommMovesWaitingBytesToTheStartOfTheBuffer) {
    ports::MemoryPortFactory f;
    ports::PortHandle p = ports::OPENCOMM(f, "COM1", 1024, 1024);
    ASSERT_TRUE(p);
    std::string buf = "..........";
    // Nothing is waiting yet, so the read returns 0 and the buffer keeps its dots.
    EXPECT_EQ(ports::READCOMM(p.get(), buf), 0u);
    EXPECT_EQ(buf, "..........");
    f.line("COM1").send("abcdefghijklmno");
    // READCOMM takes at most buf.size() bytes, 10 here, and writes them from the start of the
    // buffer.
    EXPECT_EQ(ports::READCOMM(p.get(), buf), 10u);
    EXPECT_EQ(buf, "abcdefghij");
    // Only "klmno" is left, so it overwrites the first five characters and "fghij" from the
    // previous read stays behind.
    EXPECT_EQ(ports::READCOMM(p.get(), buf), 5u);
    EXPECT_EQ(buf, "klmnofghij");
    ports::CommStatus st;
    // After both reads the input queue is drained, so bytesIn is 0 and no error bits are set.
    EXPECT_EQ(ports::GETCOMMERROR(p.get(), &st), 0u);
    EXPECT_EQ(st.bytesIn, 0u);
    EXPECT_TRUE(ports::CLOSECOMM(p));
    EXPECT_FALSE(p);
    // A closed handle reports kCeIoe instead of a line's error bits.
    EXPECT_EQ(ports::GETCOMMERROR(p.get()), static_cast<std::uint32_t>(ports::kCeIoe));  // not open
}

TEST(CommApi, PortsAreOpenedExclusively) {
    ports::MemoryPortFactory f;
    ports::PortHandle a = ports::OPENCOMM(f, "COM2");
    EXPECT_TRUE(a);
    // While the first handle holds COM2, a second open fails; closing the first handle frees the
    // port.
    EXPECT_FALSE(ports::OPENCOMM(f, "COM2"));
    ports::CLOSECOMM(a);
    EXPECT_TRUE(ports::OPENCOMM(f, "COM2"));
}

TEST(CommApi, CopenPassesCharactersTwoToElevenAndFillsTheSlot) {
    ports::MemoryPortFactory f;
    ScaleSettings s;
    // Port 3 reads portSettings[2]. Its characters two to eleven, "9200,O,8,2", become baud,
    // parity, data bits and stop bits, and the three-digit fields that follow become NCHR_C,
    // NCHR_S and NCHR_W.
    s.portSettings[2] = "19200,O,8,2,013,007,006";
    ReadingSlot slot;
    ASSERT_TRUE(COPEN(f, s, 3, slot));
    EXPECT_TRUE(slot.LOPEN);
    EXPECT_EQ(slot.NCHR_C, 13);
    EXPECT_EQ(slot.NCHR_S, 7);
    EXPECT_EQ(slot.NCHR_W, 6);
    EXPECT_EQ(f.line("COM3").lastState, (ports::CommDcb{9200, 'O', 8, ports::StopBits::Two, false, false}));

    // Parameters the port refuses, or a setting string that is not valid: false, closed.
    ReadingSlot bad;
    // Port 1 reads portSettings[0], which passes "9600,E,9,1". On failure, LOPEN and NCOMM stay
    // false and the port is left closed.
    s.portSettings[0] = "09600,E,9,1,002,005,005";
    EXPECT_FALSE(COPEN(f, s, 1, bad));
    EXPECT_FALSE(bad.LOPEN);
    EXPECT_FALSE(bad.NCOMM);
    EXPECT_FALSE(f.line("COM1").isOpen());
    // The string is valid but the line rejects the state, so COPEN fails and closes the port
    // again.
    f.line("COM2").refuseState = true;
    EXPECT_FALSE(COPEN(f, s, 2, bad));
    EXPECT_FALSE(f.line("COM2").isOpen());
    EXPECT_FALSE(COPEN(f, s, 0, bad));
    EXPECT_FALSE(COPEN(f, s, 5, bad));
}

TEST(CommApi, ScommSendsOneLineAndWaitsHalfASecond) {
    ports::MemoryPortFactory f;
    ScaleSettings s;
    ports::ManualClock clock;
    auto t0 = clock.monotonic();
    // SCOMM appends CR LF, waits exactly 500 ms after writing and closes the port.
    SCOMM(f, s, clock, 1, "Truck In,0000000123,Truck No.70-1234,date:05/03/2022,Time:08:15:30, 12340Kg.");
    EXPECT_EQ(f.line("COM1").written,
              "Truck In,0000000123,Truck No.70-1234,date:05/03/2022,Time:08:15:30, 12340Kg.\r\n");
    EXPECT_EQ(clock.monotonic() - t0, 500ms);
    EXPECT_FALSE(f.line("COM1").isOpen());
}

TEST(CommApi, ScommTriesForFiveSecondsAndThenGivesUp) {
    ports::MemoryPortFactory f;
    ScaleSettings s;
    ports::ManualClock clock;
    ports::PortHandle holder = ports::OPENCOMM(f, "COM2");
    ports::MemoryLine& l = f.line("COM2");
    auto t0 = clock.monotonic();
    // Another user holds COM2 for good: nothing is written, 5 seconds pass.
    SCOMM(f, s, clock, 2, "x");
    // The bounds allow some overshoot past five seconds but no sixth retry cycle.
    EXPECT_GE(clock.monotonic() - t0, 5s);
    EXPECT_LT(clock.monotonic() - t0, 5s + 200ms);
    EXPECT_TRUE(l.written.empty());
    ports::CLOSECOMM(holder);
    // A port reporting errors is closed and tried again until one try gets through.
    ports::MemoryLine& e = f.line("COM3");
    e.errors = ports::kCeFrame;
    SCOMM(f, s, clock, 3, "y");
    EXPECT_EQ(e.written, "y\r\n");
    // The first try found error bits and closed the port; the second try opened it again and got
    // through, so the line was opened twice.
    EXPECT_EQ(e.opens, 2);
    // Two scales added (9) or no scale (0) have no port of their own: nothing is sent.
    for (int port : {0, 9}) {
        auto t = clock.monotonic();
        SCOMM(f, s, clock, port, "z");
        // No time passes, which shows no port was tried at all.
        EXPECT_EQ(clock.monotonic() - t, 0s);
    }
}

TEST(CommApi, DelayWaitsTheGivenTime) {
    ports::ManualClock clock;
    for (double secs : {0.0, 0.5, 2.25}) {
        auto t0 = clock.monotonic();
        ports::DELAY(clock, secs);
        auto took = std::chrono::duration<double>(clock.monotonic() - t0).count();
        EXPECT_GE(took, secs);
        // Each wait may overshoot its target by less than 2 ms.
        EXPECT_LT(took, secs + 0.002);
    }
}

}  // namespace
