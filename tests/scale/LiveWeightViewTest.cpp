// The live weight on screen, offscreen: the figure, the words and colours of the state,
// and the port handed to a reading and taken back.
#include <gtest/gtest.h>

#include <QLabel>

#include "FrameEncoder.h"
#include "QtTestApp.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "scale/LiveWeightView.h"

namespace {

using scale::LiveState;

struct LiveViewTest : ::testing::Test {
    LiveViewTest() { testsupport::qtApp(); }
    scale::ScaleSettings settings;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    void send(std::int64_t w) { serial.line("COM1").send(scalesim::encodeFrame(w, scale::FrameFormat{})); }
};

TEST_F(LiveViewTest, ShowsTheFigureAndTheStateInWords) {
    scale::LiveWeight live(settings, serial, clock);
    scale::LiveWeightFeed feed(live);
    scale::LiveWeightView view(feed, 40);
    feed.start();
    EXPECT_EQ(view.figure()->text(), "-----");
    EXPECT_EQ(view.words()->text(), "WAITING");
    EXPECT_EQ(view.scaleCaption()->text(), "SCALE 1");
    int changes = 0;
    QObject::connect(&feed, &scale::LiveWeightFeed::changed, [&] { ++changes; });
    const std::pair<std::int64_t, const char*> steps[] = {
        {12340, "MOTION"}, {12340, "MOTION"}, {12340, "MOTION"}, {12340, "STABLE"}};
    for (auto [w, words] : steps) {
        send(w);
        clock.advanceMs(300);
        feed.tick();
        EXPECT_EQ(view.figure()->text(), "12,340");
        EXPECT_EQ(view.words()->text(), words);
    }
    // Only a change of what is shown repaints: MOTION once, STABLE once.
    EXPECT_EQ(changes, 2);
    EXPECT_NE(view.words()->styleSheet(), "");
    clock.advanceMs(scale::LiveWeight::kSignalTimeoutMs);
    feed.tick();
    EXPECT_EQ(view.words()->text(), "NO SIGNAL");
    EXPECT_EQ(view.figure()->text(), "-----");
}

TEST_F(LiveViewTest, EachStateHasItsOwnColours) {
    const LiveState shown[] = {LiveState::Stable, LiveState::Motion, LiveState::Negative, LiveState::NoSignal,
                               LiveState::PortError};
    for (LiveState a : shown)
        for (LiveState b : shown)
            if (a != b) {
                EXPECT_NE(scale::LiveWeightView::stateColours(a), scale::LiveWeightView::stateColours(b));
            }
}

TEST_F(LiveViewTest, APauseClosesThePortAndReopensIt) {
    scale::LiveWeight live(settings, serial, clock);
    scale::LiveWeightFeed feed(live);
    scale::LiveWeightView view(feed, 40);
    feed.start();
    {
        scale::LiveWeightFeed::Pause pause(&feed);
        EXPECT_FALSE(serial.line("COM1").isOpen());
        EXPECT_EQ(view.words()->text(), "READING");
    }
    EXPECT_TRUE(serial.line("COM1").isOpen());
    EXPECT_EQ(view.words()->text(), "WAITING");
    // A feed that was not running stays stopped after a pause.
    feed.stop();
    { scale::LiveWeightFeed::Pause pause(&feed); }
    EXPECT_FALSE(serial.line("COM1").isOpen());
    scale::LiveWeightFeed::Pause none(nullptr);  // no live weight in this program
}

}  // namespace
