// The reading dialog's wiring, offscreen: title, buttons per "Exit", colours per state,
// the SCALE field, keys that must not close it, and a whole reading through readWeight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "FrameEncoder.h"
#include "QtTestApp.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "scale/ReadWeight.h"
#include "scale/WeightReadingDialog.h"

namespace {

using namespace scale;

struct DialogTest : ::testing::Test {
    DialogTest() { testsupport::qtApp(); }
    ScaleSettings settings;
    ports::MemoryPortFactory serial;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::RecordingUi ui;
    ReadingServices services() { return {serial, clock, sound}; }
    // COM1 answers every read with a frame of `w`.
    void indicator(const char* port, std::int64_t w) {
        std::string f = scalesim::encodeFrame(w, FrameFormat{});
        serial.line(port).onRead = [f](ports::MemoryLine& l) { l.send(f); };
    }
};

TEST_F(DialogTest, ShowsTheWeightInTheColoursOfItsState) {
    settings.operatorAccepts = true;
    settings.timerMs = 10;
    indicator("COM1", 12340);
    ReadingSession s(settings, services());
    s.open();
    WeightReadingDialog d(s);
    EXPECT_EQ(d.windowTitle(), "  WEIGHT READING");
    EXPECT_EQ(d.weightLabel()->text(), "0 Kg.");
    EXPECT_EQ(d.weightLabel()->font().pixelSize(), 80);
    EXPECT_TRUE(d.weightLabel()->font().bold());
    auto colours = [&] {
        QPalette p = d.weightLabel()->palette();
        return std::make_pair(p.color(QPalette::WindowText), p.color(QPalette::Window));
    };
    EXPECT_EQ(colours(), WeightReadingDialog::stateColours(ReadingState::WaitingForZero));
    EXPECT_EQ(colours(), std::make_pair(QColor(0, 255, 0), QColor(0, 0, 0)));
    d.show();
    QTest::qWait(30);
    EXPECT_EQ(d.weightLabel()->text(), "12,340 Kg.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.state() == ReadingState::Stable; }, 2000));
    QTest::qWait(30);
    EXPECT_EQ(colours(), std::make_pair(QColor(255, 0, 0), QColor(0, 255, 0)));
    EXPECT_EQ(WeightReadingDialog::stateColours(ReadingState::NotStable),
              std::make_pair(QColor(0, 0, 0), QColor(0, 255, 0)));
    // Escape and the close box do not end a reading; ACCEPT in state 2 does.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.close());
    QTest::mouseClick(d.acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(s.close(ui).accepted->weight, 12340);
}

// CANCEL is there when "Exit" is "1"; Escape presses it, and does nothing without it.
TEST_F(DialogTest, CancelIsOfferedByExitAndEscapePressesIt) {
    struct Case {
        bool exitButton;
        bool byEscape;
    };
    for (Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.exitButton ? "Exit 1" : "no CANCEL") + (c.byEscape ? ", Esc" : ", click"));
        settings.cancelButton = c.exitButton;
        ReadingSession s(settings, services());
        s.open();
        WeightReadingDialog d(s);
        d.show();
        EXPECT_EQ(d.cancelButton()->isVisible(), c.exitButton);
        EXPECT_TRUE(d.acceptButton()->isVisible());
        if (c.byEscape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(d.isVisible(), !c.exitButton);
        if (c.exitButton) {
            EXPECT_FALSE(s.close(ui).accepted);
            EXPECT_EQ(ui.lastText(), "Receiving cancel !");
        }
    }
}

// A scale whose device is missing ends the reading with a message naming the port and
// the device; nothing is taken and no dialog waits on "0 Kg.".
TEST_F(DialogTest, AMissingDeviceEndsTheReadingWithAMessage) {
    serial.devices["COM1"] = "/dev/ttyUSB0";
    serial.line("COM1").refuseOpen = true;
    // A dialog that opened all the same would wait: it is found and ended.
    bool dialogShown = false;
    QObject guard;
    QTimer::singleShot(500, &guard, [&] {
        if (auto* w = qobject_cast<WeightReadingDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            w->cancelButton()->click();
        }
    });
    ReadingOutcome out = readWeight(settings, services(), ui, nullptr);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(ui.lastText(), "CANNOT OPEN COM1 (/dev/ttyUSB0) !");
    EXPECT_FALSE(dialogShown);
    QApplication::processEvents();

    // Chosen in the SCALE field, the dialog closes as the port fails.
    settings.defaultScale = "012";
    serial.line("COM2").refuseOpen = true;
    ReadingSession s(settings, services());
    s.open();
    WeightReadingDialog d(s);
    d.show();
    QTest::keyClicks(d.scaleField(), "2");
    QTest::keyClick(d.scaleField(), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.stateLabel()->text(), "PORT ERROR");
    EXPECT_FALSE(s.close(ui).accepted);
    EXPECT_EQ(ui.lastText(), "CANNOT OPEN COM2 !");
}

// The virtual indicator's weight moves, then settles: the dialog says MOTION, then STABLE.
TEST_F(DialogTest, TheStateIsShownInWords) {
    settings.operatorAccepts = true;
    settings.timerMs = 10;
    int n = 0;
    serial.line("COM1").onRead = [&n](ports::MemoryLine& l) {
        const std::int64_t w = n < 6 ? 12000 + 40 * n : 12340;
        ++n;
        l.send(scalesim::encodeFrame(w, FrameFormat{}));
    };
    ReadingSession s(settings, services());
    s.open();
    WeightReadingDialog d(s);
    d.show();
    std::vector<QString> seen;
    auto note = [&] {
        const QString t = d.stateLabel()->text();
        if (seen.empty() || seen.back() != t) seen.push_back(t);
        return t == "STABLE";
    };
    ASSERT_TRUE(QTest::qWaitFor(note, 3000));
    EXPECT_EQ(seen, (std::vector<QString>{"WAITING", "MOTION", "STABLE"}));
    QTest::mouseClick(d.acceptButton(), Qt::LeftButton);
    EXPECT_EQ(s.close(ui).accepted->weight, 12340);
}

TEST_F(DialogTest, TheScaleFieldStartsTheReadingOnlyForAPortOrPlus) {
    settings.defaultScale = "012";
    settings.timerMs = 10;
    settings.operatorAccepts = true;
    // A weight that keeps moving: 800, 801, 800, ...
    int n = 0;
    serial.line("COM3").onRead = [&n](ports::MemoryLine& l) {
        l.send(scalesim::encodeFrame(800 + (n++ % 2), FrameFormat{}));
    };
    ReadingSession s(settings, services());
    s.open();
    WeightReadingDialog d(s);
    d.show();
    ASSERT_TRUE(d.scaleField()->isVisible());
    QTest::keyClicks(d.scaleField(), "5");
    QTest::keyClick(d.scaleField(), Qt::Key_Return);
    EXPECT_TRUE(d.scaleField()->isEnabled());
    EXPECT_FALSE(s.timerRunning());
    d.scaleField()->clear();
    QTest::keyClicks(d.scaleField(), "3");
    QTest::keyClick(d.scaleField(), Qt::Key_Return);
    EXPECT_FALSE(d.scaleField()->isEnabled());
    EXPECT_TRUE(s.timerRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.weight() == 801; }, 2000));
    // ACCEPT before the weight is stable only beeps.
    QTest::mouseClick(d.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    ASSERT_FALSE(sound.played.empty());
    EXPECT_EQ(sound.played.back(), "tone 900 55");
}

TEST_F(DialogTest, ReadWeightGivesTheAcceptedWeightAndScale) {
    settings.timerMs = 10;
    indicator("COM1", 4560);
    ReadingOutcome out = readWeight(settings, services(), ui, nullptr);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.accepted->weight, 4560);
    EXPECT_EQ(out.accepted->scaleNumber, 1);
    EXPECT_FALSE(serial.line("COM1").isOpen());
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
