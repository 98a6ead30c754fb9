/*
 * Drives the scale simulator in process, with no device. tick returns the bytes due for sending,
 * command returns a one-line answer, weightAt gives the weight at a time, and receive takes bytes
 * the way the output controller's line would carry them. Frames are built with encodeFrame and
 * read back with decodeFrame on the first ten characters. The garbage case shows a frame is ten
 * characters plus "\r": 500 + 11 bytes.
 */
#include "Simulator.h"

#include <gtest/gtest.h>

#include "FrameEncoder.h"

namespace {

using namespace scalesim;

SimConfig config() {
    // Only the weight is set; every other option keeps its default.
    SimConfig c;
    c.weight = 12340;
    return c;
}

TEST(Simulator, SendsFramesOfTheSetWeightAndTakesCommands) {
    Simulator sim(config());
    const scale::FrameFormat& f = sim.config().format;
    EXPECT_EQ(sim.tick(0), encodeFrame(12340, f) + "\r");
    struct Case {
        const char* command;
        const char* ack;
        std::int64_t weight;
    };
    // The commands are applied in order, so the refused ones ("w x", "fly") leave the -45 from "w
    // -45". A bare number sets the weight, and "negative" and "positive" set only its sign.
    const Case cases[] = {{"weight 500", "ok weight 500", 500},
                          {"w 700", "ok weight 700", 700},
                          {"9800", "ok weight 9800", 9800},
                          {"negative", "ok weight -9800", -9800},
                          {"positive", "ok weight 9800", 9800},
                          {"w -45", "ok weight -45", -45},
                          {"w x", "error weight needs a whole number", -45},
                          {"fly", "error unknown command: fly", -45}};
    for (Case c : cases) {
        EXPECT_EQ(sim.command(c.command), c.ack) << c.command;
        EXPECT_EQ(scale::decodeFrame(sim.tick(0).substr(0, 10), f, 0), c.weight) << c.command;
    }
}

TEST(Simulator, StopGarbageControlAndRawBytes) {
    Simulator sim(config());
    const scale::FrameFormat& f = sim.config().format;
    EXPECT_EQ(sim.command("stop"), "ok stopped");
    EXPECT_EQ(sim.tick(0), "");
    EXPECT_EQ(sim.command("raw 02 41 ff"), "ok raw 3");
    // Raw bytes are sent as given, on the next tick, even while the simulator is stopped. "raw
    // 123" is refused because it is not written as hex bytes.
    EXPECT_EQ(sim.tick(0), "\x02\x41\xff");  // injected bytes go out even while stopped
    EXPECT_EQ(sim.command("raw 123"), "error raw needs hex bytes");
    EXPECT_EQ(sim.command("start"), "ok sending");
    EXPECT_EQ(sim.command("garbage 500"), "ok garbage 500");
    std::string out = sim.tick(0);
    ASSERT_EQ(out.size(), 500u + 11u);
    EXPECT_EQ(out.substr(0, 500).find('\x02'), std::string::npos);  // never a start character
    EXPECT_EQ(sim.command("ctrl"), "ok ctrl");
    // decodeFrame returns its third argument, 77, here, so the frame sent after "ctrl" is one it
    // does not accept. The frame after that decodes normally again.
    EXPECT_EQ(scale::decodeFrame(sim.tick(0).substr(0, 10), f, 77), 77);
    EXPECT_EQ(scale::decodeFrame(sim.tick(0).substr(0, 10), f, 77), 12340);  // only the next frame
}

TEST(Simulator, MotionAndNoiseMoveTheWeight) {
    Simulator sim(config());
    EXPECT_EQ(sim.command("noise 5"), "ok noise 5");
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        auto w = sim.weightAt(0);
        EXPECT_GE(w, 12335);
        EXPECT_LE(w, 12345);
        moved |= w != 12340;
    }
    EXPECT_TRUE(moved);
    sim.command("noise 0");
    sim.command("motion 100");
    // With motion 100 the weight is 100 above the set value at time 0.5 and 100 below it at time
    // 1.5. Noise 5 keeps every sample within 12335 to 12345.
    EXPECT_EQ(sim.weightAt(0.5), 12440);  // a quarter swing
    EXPECT_EQ(sim.weightAt(1.5), 12240);
    EXPECT_EQ(sim.command("motion -1"), "error motion needs a number 0 or more");
}

TEST(Simulator, AnswersOutputCommandsAsAControllerAndReportsLines) {
    SimConfig c = config();
    c.controller = true;
    Simulator sim(c);
    std::string reply;
    // The length of 19 is given because of the embedded bytes. A line is returned only once "\r\n"
    // ends it, so "Truck In,00" is held until the next call completes it as "Truck In,0001,Truck
    // No.70-1234".
    auto lines = sim.receive(std::string("\x02\xFF"
                                         "0001\r\nTruck In,00",
                                         19),
                             reply);
    EXPECT_EQ(reply, "OK\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(escapeBytes(lines[0]), "\\x02\\xFF0001");
    reply.clear();
    lines = sim.receive("01,Truck No.70-1234\r\n", reply);
    EXPECT_EQ(reply, "");  // not a command
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Truck In,0001,Truck No.70-1234");
    // After "controller off" the same kind of command line gets no reply.
    EXPECT_EQ(sim.command("controller off"), "ok controller off");
    sim.receive(std::string("\x02\xFF"
                            "0110\r\n",
                            8),
                reply);
    EXPECT_EQ(reply, "");
}

}  // namespace
