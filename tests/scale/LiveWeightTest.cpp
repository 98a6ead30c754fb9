// The live weight over memory lines and a hand-set clock: streams of frames, polls, and the
// state and weight after each poll.
#include <gtest/gtest.h>

#include "FrameEncoder.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "scale/LiveWeight.h"
#include "scale/SharedPorts.h"

namespace {

using scale::LiveState;

// One step of a stream: bytes arrive on the lines, the clock advances, poll runs, and then the
// state is checked. The weight is compared only when the state carries one.
struct Poll {
    std::string com1, com2;   // bytes arriving before the poll
    int afterMs = 300;        // time passing before the poll
    LiveState state;          // expected after it
    std::int64_t weight = 0;  // expected when the state carries a weight
};

// defaultScale selects which lines are read, for example "112" for COM1 and "+12" for COM1 plus
// COM2.
struct StreamCase {
    const char* name;
    std::string defaultScale;
    std::vector<Poll> polls;
};

// Start STX, a five-byte header, a five-digit weight, the status as the third byte, and the sign
// at position 7 of the bit text.
const scale::FrameFormat kFormat{2, 5, 5, 3, scale::SignMode::StatusBit7, 7};
// Each frame is followed by CR, which also tests that the cutter skips bytes outside a frame.
std::string f(std::int64_t w) { return scalesim::encodeFrame(w, kFormat) + "\r"; }

std::vector<StreamCase> streamCases() {
    // The first four bytes hold only the start and part of the header, so no weight can be read
    // until the rest arrives.
    const std::string half = f(12340).substr(0, 4);
    const std::string rest = f(12340).substr(4);
    return {
        {"a steady weight is stable after three repeats",
         "112",
         {{f(12340), "", 300, LiveState::Motion, 12340},
          {f(12340), "", 300, LiveState::Motion, 12340},
          {f(12340), "", 300, LiveState::Motion, 12340},
          {f(12340), "", 300, LiveState::Stable, 12340}}},
        {"a change of weight starts the count again",
         "112",
         {{f(500), "", 300, LiveState::Motion, 500},
          {f(500), "", 300, LiveState::Motion, 500},
          {f(500), "", 300, LiveState::Motion, 500},
          {f(500), "", 300, LiveState::Stable, 500},
          {f(520), "", 300, LiveState::Motion, 520}}},
        {"an empty bridge is a stable zero",
         "112",
         {{f(0), "", 300, LiveState::Motion, 0},
          {f(0), "", 300, LiveState::Motion, 0},
          {f(0), "", 300, LiveState::Stable, 0}}},
        {"below zero is negative however steady",
         "112",
         {{f(-40), "", 300, LiveState::Negative, -40},
          {f(-40), "", 300, LiveState::Negative, -40},
          {f(-40), "", 300, LiveState::Negative, -40},
          {f(-40), "", 300, LiveState::Negative, -40}}},
        {"several frames in one poll: the latest is shown",
         "112",
         {{f(100) + f(200) + f(300), "", 300, LiveState::Motion, 300}}},
        {"a frame split over two polls is joined",
         "112",
         {{half, "", 300, LiveState::Waiting}, {rest, "", 300, LiveState::Motion, 12340}}},
        {"noise between frames is skipped", "112", {{"xx\r\n" + f(700) + "zz", "", 300, LiveState::Motion, 700}}},
        {"a damaged frame repeats the weight before it",
         "112",
         {{f(900), "", 300, LiveState::Motion, 900},
          {scalesim::encodeFrame(5, kFormat, true), "", 300, LiveState::Motion, 900},
          {f(900), "", 300, LiveState::Motion, 900}}},
        {"four seconds without a frame is no signal, a frame brings it back",
         "112",
         {{f(100), "", 300, LiveState::Motion, 100},
          {"", "", 2000, LiveState::Motion, 100},
          {"", "", 1999, LiveState::Motion, 100},
          {"", "", 1, LiveState::NoSignal},
          {f(100), "", 300, LiveState::Motion, 100}}},
        {"bytes without a whole frame are no signal",
         "112",
         {{"\x02", "", 1000, LiveState::Waiting}, {"12", "", 3000, LiveState::NoSignal}}},
        {"two scales added: the sum once both have spoken",
         "+12",
         {{f(100), f(50), 300, LiveState::Motion, 150},
          {f(100), "", 300, LiveState::Motion, 150},
          {"", f(50), 300, LiveState::Motion, 150},
          {f(100), f(50), 300, LiveState::Motion, 150},
          {f(100), f(50), 300, LiveState::Stable, 150}}},
        {"two scales added: one silent scale is no signal",
         "+12",
         {{f(100), f(50), 300, LiveState::Motion, 150},
          {f(100), "", 2000, LiveState::Motion, 150},
          {f(100), "", 2000, LiveState::NoSignal}}},
        {"a scale asked at every reading: the first port of the pair is shown",
         "032",
         {{f(77), "", 300, LiveState::Motion, 77}}},
    };
}

// A fresh fixture per case keeps line buffers, the clock and the settings from leaking between
// streams.
struct LiveFixture {
    scale::ScaleSettings settings;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    std::string lineOf(int port) { return "COM" + std::to_string(port); }
};

TEST(LiveWeight, StreamsGiveTheirStates) {
    for (const StreamCase& c : streamCases()) {
        SCOPED_TRACE(c.name);
        LiveFixture fx;
        fx.settings.defaultScale = c.defaultScale;
        scale::LiveWeight live(fx.settings, fx.serial, fx.clock);
        live.start();
        // start opens the line at once but reports Waiting until a frame decodes.
        ASSERT_EQ(live.state(), LiveState::Waiting);
        // The lines the scale reads: COM1 and COM2, or COM3 and COM2 for "032".
        const std::string first = c.defaultScale == "032" ? "COM3" : "COM1";
        int i = 0;
        for (const Poll& p : c.polls) {
            SCOPED_TRACE("poll " + std::to_string(++i));
            if (!p.com1.empty()) fx.serial.line(first).send(p.com1);
            if (!p.com2.empty()) fx.serial.line("COM2").send(p.com2);
            fx.clock.advanceMs(p.afterMs);
            live.poll();
            EXPECT_EQ(live.state(), p.state);
            if (live.hasWeight()) {
                EXPECT_EQ(live.weight(), p.weight);
            }
            // hasWeight and a non-empty weight text always go together, in every state.
            EXPECT_EQ(live.hasWeight(), !live.weightText().empty());
        }
    }
}

TEST(LiveWeight, ShowsTheDefaultScaleOrTheSum) {
    // The caption shows the scale named by the first character, or "1+2" for "+12". "+33" shows a
    // single scale.
    const std::pair<const char*, const char*> cases[] = {
        {"112", "SCALE 1"}, {"412", "SCALE 4"}, {"+12", "SCALE 1+2"}, {"+33", "SCALE 3"}, {"021", "SCALE 2"}};
    for (auto [def, caption] : cases) {
        LiveFixture fx;
        fx.settings.defaultScale = def;
        scale::LiveWeight live(fx.settings, fx.serial, fx.clock);
        EXPECT_EQ(live.scaleCaption(), caption) << def;
        // scaleNumber gives 9 for the added pair, and otherwise the digit in the caption.
        EXPECT_EQ(live.scaleNumber(), std::string_view(def) == "+12" ? 9 : caption[6] - '0') << def;
    }
}

TEST(LiveWeight, GivesThePortToTheReadingAndTakesItBack) {
    LiveFixture fx;
    scale::LiveWeight live(fx.settings, fx.serial, fx.clock);
    live.start();
    ports::MemoryLine& com1 = fx.serial.line("COM1");
    EXPECT_TRUE(com1.isOpen());
    fx.serial.line("COM1").send(f(100));
    live.poll();
    // stop closes the port, clears the shown text and leaves the state Stopped.
    live.stop();
    EXPECT_FALSE(com1.isOpen());
    EXPECT_EQ(live.state(), LiveState::Stopped);
    EXPECT_EQ(live.weightText(), "");
    // With the port closed, f(5) is lost, so the weight after the restart is 250 and not 5.
    com1.send(f(5));  // nobody listens: dropped
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Stopped);
    live.start();
    EXPECT_TRUE(com1.isOpen());
    // The restart opens COM1 a second time.
    EXPECT_EQ(com1.opens, 2);
    EXPECT_EQ(live.state(), LiveState::Waiting);
    com1.send(f(250));
    fx.clock.advanceMs(300);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Motion);
    EXPECT_EQ(live.weightText(), "250 Kg.");
}

TEST(LiveWeight, APortThatCannotOpenIsTriedAgain) {
    LiveFixture fx;
    fx.serial.line("COM1").refuseOpen = true;
    scale::LiveWeight live(fx.settings, fx.serial, fx.clock);
    live.start();
    // The failed open is reported as PortError, not as Waiting.
    EXPECT_EQ(live.state(), LiveState::PortError);
    EXPECT_EQ(scale::liveStateWords(live.state()), "PORT ERROR");
    fx.serial.line("COM1").refuseOpen = false;
    // No new open is attempted until kRetryMs have passed since the failure.
    fx.clock.advanceMs(scale::LiveWeight::kRetryMs - 1);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::PortError);
    fx.clock.advanceMs(1);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Waiting);
    EXPECT_TRUE(fx.serial.line("COM1").isOpen());
}

TEST(LiveWeight, EveryStateHasItsWords) {
    const std::pair<LiveState, const char*> words[] = {
        {LiveState::Stable, "STABLE"},      {LiveState::Motion, "MOTION"},        {LiveState::Negative, "NEGATIVE"},
        {LiveState::NoSignal, "NO SIGNAL"}, {LiveState::PortError, "PORT ERROR"}, {LiveState::Waiting, "WAITING"},
        {LiveState::Lent, "PORT IN USE"},   {LiveState::Stopped, "READING"}};
    for (auto [s, w] : words) EXPECT_EQ(scale::liveStateWords(s), w);
}

}  // namespace

namespace {

// Another opener of the scale's port (the response line after a save) has it at once; the
// live weight takes it back a second after it is free again, and keeps other ports alone.
TEST(LiveWeight, LendsItsPortToAnotherOpener) {
    scale::ScaleSettings settings;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    scale::LiveWeight live(settings, serial, clock);
    // SharedPorts routes the other openers' requests through the live weight, so an open of the
    // port the live weight holds takes that port from it.
    scale::SharedPorts shared(serial);
    shared.setLive(&live);
    live.start();
    ports::MemoryLine& com1 = serial.line("COM1");
    ASSERT_TRUE(live.holds("COM1"));
    EXPECT_FALSE(live.holds("COM2"));

    // A port the live weight does not hold is opened without disturbing it.
    auto other2 = shared.open("COM2", 1024, 128);
    EXPECT_EQ(live.state(), LiveState::Waiting) << "another port is not the live weight's";

    auto other = shared.open("COM1", 1024, 128);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(live.state(), LiveState::Lent);
    EXPECT_EQ(scale::liveStateWords(live.state()), "PORT IN USE");
    EXPECT_FALSE(live.holds("COM1"));
    com1.refuseOpen = true;  // held by the other opener
    // When the retry finds the port still held, the state stays Lent and does not become
    // PortError.
    clock.advanceMs(scale::LiveWeight::kLendMs);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Lent) << "not a port error: the port is in use here";
    other.reset();
    com1.refuseOpen = false;
    // The port is taken back only after kLendMs have passed since the other opener let go.
    clock.advanceMs(scale::LiveWeight::kLendMs - 1);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Lent);
    clock.advanceMs(1);
    live.poll();
    EXPECT_EQ(live.state(), LiveState::Waiting);
    EXPECT_TRUE(live.holds("COM1"));
    com1.send(f(4200));
    clock.advanceMs(300);
    live.poll();
    EXPECT_EQ(live.weight(), 4200);

    // A stopped live weight (the reading dialog has the port) lends nothing.
    live.stop();
    // A stopped live weight holds no port, so the reading opens COM1 directly and the state
    // remains Stopped.
    auto reading = shared.open("COM1", 1024, 128);
    EXPECT_EQ(live.state(), LiveState::Stopped);
}

}  // namespace
