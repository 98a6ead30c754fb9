/*
 * Tests the weighing state machine of ReadingSession over memory lines and a hand-set clock. The
 * fixture's `open()` builds and opens a session, and `cycle()` puts one frame on each line, runs
 * one RCOMM and returns the state. LEXIT reports whether the reading is over. `close(ui)` releases
 * the ports, returns the accepted weight if any, and shows any end message through the recording
 * UI. Settings are changed on the fixture before each `open()`, so every session sees the values
 * set just before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SessionFixture.h"
#include "core/SoundPlayer.h"
#include "scale/OutputController.h"

namespace {

using namespace scale;
using S = ReadingState;

using ReadingSessionTest = SessionFixture;

TEST_F(ReadingSessionTest, OpensTheDefaultScaleAndRunsTheTimer) {
    auto s = open();
    EXPECT_FALSE(s->asksForScale());
    EXPECT_TRUE(s->timerRunning());
    EXPECT_EQ(s->scaleNumber(), 1);
    EXPECT_TRUE(serial.line("COM1").isOpen());
    // The port got the line parameters of its setting string.
    EXPECT_EQ(serial.line("COM1").lastState.baud, 9600u);
    EXPECT_EQ(serial.line("COM1").lastState.parity, 'E');
    EXPECT_EQ(serial.line("COM1").lastState.dataBits, 7);
    auto out = s->close(ui);
    EXPECT_FALSE(serial.line("COM1").isOpen());
    EXPECT_EQ(out.scaleNumber, 1);
}

// For `stable` N the first reading sets the count to 0 and each equal one adds 1. With N = 2 the
// readings go NotStable, NotStable, Stable.
TEST_F(ReadingSessionTest, ANonZeroWeightNeedsStablePlusOneEqualReadings) {
    for (int stable : {2, 3, 5}) {
        settings.stable = stable;
        settings.operatorAccepts = true;  // keep the dialog open to watch the states
        auto s = open();
        for (int i = 0; i < stable; ++i) EXPECT_EQ(cycle(*s, 12340), S::NotStable) << stable << " " << i;
        EXPECT_EQ(cycle(*s, 12340), S::Stable) << stable;
        EXPECT_EQ(cycle(*s, 12340), S::Stable);
        // Further equal readings do not raise the count past `stable`.
        EXPECT_EQ(s->repeats(), stable);  // never above Stable
        // A change of one unit resets the count.
        EXPECT_EQ(cycle(*s, 12341), S::NotStable);
        EXPECT_EQ(s->repeats(), 0);
        s->close(ui);
    }
}

TEST_F(ReadingSessionTest, AStableWeightIsTakenAtOnceUnlessTheOperatorMustAccept) {
    auto s = open();
    // With the fixture's defaults three equal readings are not yet enough; the fourth is stable.
    for (int i = 0; i < 3; ++i) cycle(*s, 12340);
    EXPECT_FALSE(s->LEXIT());
    EXPECT_EQ(cycle(*s, 12340), S::Stable);
    EXPECT_TRUE(s->LEXIT());
    auto out = s->close(ui);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.accepted->weight, 12340);
    EXPECT_EQ(out.accepted->scaleNumber, 1);
    // A weight taken by itself shows no message.
    EXPECT_TRUE(ui.shown.empty());

    settings.operatorAccepts = true;
    auto m = open();
    for (int i = 0; i < 10; ++i) cycle(*m, 5000);
    EXPECT_EQ(m->state(), S::Stable);
    EXPECT_FALSE(m->LEXIT());
    m->accept();
    EXPECT_TRUE(m->LEXIT());
    EXPECT_EQ(m->close(ui).accepted->weight, 5000);
}

TEST_F(ReadingSessionTest, AcceptBeforeStableOnlyBeeps) {
    settings.operatorAccepts = true;
    auto s = open();
    cycle(*s, 700);
    s->accept();
    EXPECT_FALSE(s->LEXIT());
    ASSERT_EQ(sound.played.size(), 1u);
    // The beep is the only effect; the reading continues.
    EXPECT_EQ(sound.played[0], "tone 900 55");
}

TEST_F(ReadingSessionTest, AStableZeroIsNeverTakenByItselfButCanBeAccepted) {
    auto s = open();
    // The previous weight starts at 0, so the first zero already counts as a repeat, and the third
    // zero is Stable.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cycle(*s, 0), i < 2 ? S::NotStable : S::Stable);
    // A stable zero is never taken without `accept()`.
    EXPECT_FALSE(s->LEXIT());
    s->accept();
    auto out = s->close(ui);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.accepted->weight, 0);
}

TEST_F(ReadingSessionTest, NegativeWeightsNeverBecomeStable) {
    settings.operatorAccepts = true;
    auto s = open();
    // However long it stands, a negative weight never reaches Stable, and `accept()` is refused.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(cycle(*s, -450), S::NotStable);
    EXPECT_EQ(s->weight(), -450);
    s->accept();
    EXPECT_FALSE(s->LEXIT());
}

TEST_F(ReadingSessionTest, WithZeroFirstAStableZeroMustComeBeforeAnyWeight) {
    settings.zeroFirst = true;
    // An empty scale: the previous weight starts at 0, so three zeros go straight to 2.
    {
        settings.operatorAccepts = true;
        auto s = open();
        EXPECT_EQ(s->state(), S::WaitingForZero);
        EXPECT_EQ(cycle(*s, 0), S::WaitingForZero);
        EXPECT_EQ(cycle(*s, 0), S::WaitingForZero);
        EXPECT_EQ(cycle(*s, 0), S::Stable);
        s->close(ui);
    }
    // A truck already on the scale keeps the state at 0 however long it stands.
    settings.operatorAccepts = false;
    auto s = open();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cycle(*s, 15000), S::WaitingForZero);
    // The count is held at 0 while waiting, so no progress is carried into the wait for zero.
    EXPECT_EQ(s->repeats(), 0);
    // Once the scale has read a stable zero (four readings after a weight), the next
    // truck is weighed as usual.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(*s, 0), S::WaitingForZero);
    // The fourth zero after the weight reaches Stable, but a zero is still not taken by itself.
    cycle(*s, 0);
    EXPECT_EQ(s->state(), S::Stable);
    EXPECT_FALSE(s->LEXIT());
    // After the zero, the truck needs the usual four equal readings and is then taken, because
    // `operatorAccepts` is false.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(*s, 15000), S::NotStable);
    EXPECT_EQ(cycle(*s, 15000), S::Stable);
    EXPECT_EQ(s->close(ui).accepted->weight, 15000);
}

// "+12" combines COM1 and COM2 and reports scale number 9. The weight is the sum, 7000 + 5340 =
// 12340.
TEST_F(ReadingSessionTest, TwoScalesAreAddedAndGiveScaleNumberNine) {
    settings.defaultScale = "+12";
    auto s = open();
    EXPECT_EQ(s->scaleNumber(), 9);
    EXPECT_TRUE(serial.line("COM2").isOpen());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(*s, 7000, 5340), S::NotStable);
    EXPECT_EQ(s->weight(), 12340);
    EXPECT_EQ(cycle(*s, 7000, 5340), S::Stable);
    auto out = s->close(ui);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.accepted->weight, 12340);
    EXPECT_EQ(out.accepted->scaleNumber, 9);
    EXPECT_FALSE(serial.line("COM1").isOpen());
    EXPECT_FALSE(serial.line("COM2").isOpen());
}

TEST_F(ReadingSessionTest, ADamagedFrameOnOneOfTwoScalesRepeatsThatScalesWeight) {
    settings.defaultScale = "+12";
    settings.operatorAccepts = true;
    auto s = open();
    cycle(*s, 7000, 5340);
    // The third argument of `encodeFrame` damages the frame.
    serial.line("COM1").send(scalesim::encodeFrame(9999, format(), true));
    serial.line("COM2").send(frame(5340));
    s->RCOMM();
    EXPECT_EQ(s->weight(), 12340);  // not the previous sum plus scale 2 again
    // The unchanged sum counts as an equal reading.
    EXPECT_EQ(s->repeats(), 1);
}

TEST_F(ReadingSessionTest, NoByteForFourSecondsLosesTheSignal) {
    auto s = open();
    cycle(*s, 500);
    const auto before = clock.monotonic();
    s->RCOMM();  // nothing arrives
    // The manual clock moves only while the session waits, so at least 4 s of its time pass before
    // NoSignal.
    EXPECT_GE(clock.monotonic() - before, std::chrono::seconds(4));
    EXPECT_EQ(s->state(), S::NoSignal);
    EXPECT_TRUE(s->LEXIT());
    auto out = s->close(ui);
    EXPECT_FALSE(out.accepted);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "  Receive weighing signal");
    EXPECT_EQ(ui.shown[0].text, "Out of weighing signal !");
}

TEST_F(ReadingSessionTest, BytesWithoutAStartCharacterAreNoSignalButAPartFrameIsZero) {
    {
        auto s = open();
        // The hook feeds bytes on every read, so bytes keep arriving but never contain a start
        // character. That is still NoSignal, not a timeout.
        serial.line("COM1").onRead = [](ports::MemoryLine& l) { l.send("garbage 12345"); };
        s->RCOMM();
        EXPECT_EQ(s->state(), S::NoSignal);
        s->close(ui);
    }
    auto s = open();
    cycle(*s, 800);
    serial.line("COM1").onRead = nullptr;
    serial.line("COM1").send("\x02\x20\x20");  // a frame that never completes
    s->RCOMM();
    EXPECT_EQ(s->state(), S::NotStable);
    // A frame that starts but never completes gives weight 0 and NotStable, and the reading goes
    // on.
    EXPECT_EQ(s->weight(), 0);
    EXPECT_FALSE(s->LEXIT());
}

TEST_F(ReadingSessionTest, AFrameArrivingInPiecesWhileTheCycleWaitsIsRead) {
    auto s = open();
    std::string f = frame(4321);
    int reads = 0;
    // The pieces come on the 4th and 10th read, so RCOMM must keep reading until the frame is
    // whole. The extra frame after it is ignored.
    serial.line("COM1").onRead = [&](ports::MemoryLine& l) {
        if (reads == 3) l.send(f.substr(0, 4));
        if (reads == 9) l.send(f.substr(4) + frame(1));  // the rest, then another frame
        ++reads;
    };
    s->RCOMM();
    EXPECT_EQ(s->weight(), 4321);
}

TEST_F(ReadingSessionTest, CancelEndsWithoutAWeight) {
    settings.cancelButton = true;
    auto s = open();
    EXPECT_TRUE(s->cancelOffered());
    cycle(*s, 9000);
    s->cancel();
    // Cancel ends the reading, resets the state to WaitingForZero and the weight to 0, and takes
    // nothing.
    EXPECT_TRUE(s->LEXIT());
    EXPECT_EQ(s->state(), S::WaitingForZero);
    EXPECT_EQ(s->weight(), 0);
    auto out = s->close(ui);
    EXPECT_FALSE(out.accepted);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Receiving cancel !");
    EXPECT_EQ(ui.shown[0].title, "  Receive weighing signal");
}

// A port that cannot be opened (no device, or one that refuses its settings) ends the
// reading at once, with a message naming the port and its device: no weight, no way to
// wait for ever on "0 Kg.".
TEST_F(ReadingSessionTest, APortThatCannotBeOpenedEndsTheReadingNamingIt) {
    settings.cancelButton = false;
    serial.devices["COM1"] = "/dev/ttyUSB7";
    // Both failures, refusing the open and refusing the line parameters, must give the same
    // result.
    for (bool refuseOpen : {true, false}) {
        SCOPED_TRACE(refuseOpen ? "no device" : "settings refused");
        ports::MemoryLine& l = serial.line("COM1");
        l.refuseOpen = refuseOpen;
        l.refuseState = !refuseOpen;
        auto s = open();
        EXPECT_TRUE(s->portFailed());
        EXPECT_TRUE(s->LEXIT());
        EXPECT_FALSE(s->timerRunning());
        EXPECT_FALSE(l.isOpen());
        EXPECT_EQ(s->scaleNumber(), 1);  // the scale number is set all the same
        EXPECT_EQ(s->stateWords(), "PORT ERROR");
        s->RCOMM();  // a stray tick does nothing
        EXPECT_EQ(s->weight(), 0);
        auto out = s->close(ui);
        EXPECT_FALSE(out.accepted);
        // The device known for COM1 is named in brackets.
        EXPECT_EQ(ui.lastText(), "CANNOT OPEN COM1 (/dev/ttyUSB7) !");
        EXPECT_EQ(ui.shown.back().title, "  Receive weighing signal");
    }
}

TEST_F(ReadingSessionTest, TheSecondOfTwoScalesOpensOnlyWhenTheFirstDid) {
    settings.defaultScale = "+12";
    serial.line("COM1").refuseOpen = true;
    auto s = open();
    EXPECT_TRUE(s->portFailed());
    // COM1 failed, so COM2 is never tried, yet the combined scale number is still set.
    EXPECT_EQ(serial.line("COM2").opens, 0);
    EXPECT_EQ(s->scaleNumber(), 9);
    s->close(ui);
    EXPECT_EQ(ui.lastText(), "CANNOT OPEN COM1 !") << "no device known: the port alone";

    // The first opened, the second not: the message names the second; none stays open.
    serial.line("COM1").refuseOpen = false;
    serial.line("COM2").refuseOpen = true;
    s = open();
    EXPECT_TRUE(s->portFailed());
    // The already opened COM1 is closed again when COM2 fails.
    EXPECT_FALSE(serial.line("COM1").isOpen());
    s->close(ui);
    EXPECT_EQ(ui.lastText(), "CANNOT OPEN COM2 !");
}

// The state in words, as the main window's live weight says it.
TEST_F(ReadingSessionTest, TheStateInWords) {
    settings.zeroFirst = false;
    settings.operatorAccepts = true;  // the stable weight stays on show
    auto s = open();
    EXPECT_EQ(s->stateWords(), "WAITING") << "no frame yet";
    const struct {
        std::int64_t w;
        const char* words;
    } cycles[] = {
        {500, "MOTION"},   {500, "MOTION"},   {500, "MOTION"},   {500, "STABLE"},   {501, "MOTION"},
        {-20, "NEGATIVE"}, {-20, "NEGATIVE"}, {-20, "NEGATIVE"}, {-20, "NEGATIVE"},
    };
    for (const auto& c : cycles) {
        cycle(*s, c.w);
        EXPECT_EQ(s->stateWords(), c.words) << c.w;
    }
    settings.zeroFirst = true;
    s.reset();  // the port is free again
    s = open();
    cycle(*s, 800);
    EXPECT_EQ(s->stateWords(), "WAITING FOR ZERO");
}

TEST_F(ReadingSessionTest, TheScaleFieldAcceptsOnlyAPortOrPlus) {
    struct Case {
        const char* def;
        bool asks;
    };
    // A default starting with '0', and "+33", make the session ask for the scale; "112", "+12" and
    // "412" open at once.
    for (Case c : {Case{"012", true}, Case{"+33", true}, Case{"112", false}, Case{"+12", false}, Case{"412", false}}) {
        settings.defaultScale = c.def;
        auto s = open();
        EXPECT_EQ(s->asksForScale(), c.asks) << c.def;
        s->close(ui);
    }
    settings.defaultScale = "034";
    auto s = open();
    EXPECT_FALSE(s->timerRunning());
    // Only a single digit or "+" is accepted as an answer, and the timer waits for one.
    for (const char* bad : {"5", "0", "a", "", "12", " "}) EXPECT_FALSE(s->MULTISCL(bad)) << bad;
    EXPECT_TRUE(s->asksForScale());
    EXPECT_TRUE(s->MULTISCL("+"));
    EXPECT_EQ(s->scaleNumber(), 9);
    // "+" opens the two ports named by digits 3 and 4.
    EXPECT_TRUE(serial.line("COM3").isOpen());
    EXPECT_TRUE(serial.line("COM4").isOpen());
    s->close(ui);

    settings.defaultScale = "033";
    auto same = open();
    EXPECT_FALSE(same->MULTISCL("+"));  // the same port twice cannot be read
    EXPECT_TRUE(same->MULTISCL("2"));
    // With "033", picking "2" gives scale number 2 and starts reading.
    EXPECT_EQ(same->scaleNumber(), 2);
    EXPECT_TRUE(same->timerRunning());
}

TEST_F(ReadingSessionTest, OpeningPlaysTheReadingSoundAndSendsTheReadingPattern) {
    namespace fs = std::filesystem;
    // The process id keeps the temporary folder apart from parallel test runs.
    fs::path dir = fs::temp_directory_path() / ("scale-session-" + std::to_string(::getpid()));
    fs::create_directories(dir / "SOUNDS");
    std::ofstream(dir / "SOUNDS" / "tsound12.WAV") << "x";
    core::SoundSettings ss;
    ss.tableFolder = dir.string() + "/";
    core::SoundPlayer player(ss, sound);
    OutputSettings os;
    os.ioPort = 3;
    os.patterns = {1, 2, 3, 4, 5, 6};
    // The output line answers "OK" to each command, so the exchange ends on the reply.
    serial.line("COM3").onWrite = [](std::string_view, ports::MemoryLine& l) { l.send("OK\r\n"); };
    OutputController outputs(os, settings, serial, clock);
    for (int direction : {0, 3}) {
        serial.line("COM3").written.clear();
        sound.played.clear();
        ReadingSession s(settings, {serial, clock, sound, &player, &outputs, direction});
        s.open();
        ASSERT_EQ(sound.played.size(), 1u);
        EXPECT_EQ(sound.played[0], "play " + (dir / "SOUNDS" / "tsound12.WAV").string() + " async");
        // Direction 0 sends the command for 2 and direction 3 the one for 5.
        EXPECT_EQ(serial.line("COM3").written, OutputController::command(direction == 0 ? 2 : 5));
        s.close(ui);
    }
    fs::remove_all(dir);
}

}  // namespace
