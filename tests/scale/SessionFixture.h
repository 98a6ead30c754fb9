#pragma once
// A reading session over memory lines and a hand-set clock: frames are sent to the line
// before each cycle, time passes only while the session waits.
#include <gtest/gtest.h>

#include "FrameEncoder.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "scale/ReadingSession.h"

struct SessionFixture : ::testing::Test {
    scale::ScaleSettings settings;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    ports::RecordingSound sound;
    ports::RecordingUi ui;

    scale::FrameFormat format() const {
        return scale::FrameFormat{2, 5, 5, settings.statusPos, scale::signMode(settings.minus), settings.signBit};
    }
    std::string frame(std::int64_t w) const { return scalesim::encodeFrame(w, format()); }

    std::unique_ptr<scale::ReadingSession> open() {
        auto s = std::make_unique<scale::ReadingSession>(settings, scale::ReadingServices{serial, clock, sound});
        s->open();
        return s;
    }
    // One cycle with a frame of `w` on COM1 (and `w2` on COM2 when given).
    scale::ReadingState cycle(scale::ReadingSession& s, std::int64_t w, std::optional<std::int64_t> w2 = std::nullopt) {
        serial.line("COM1").send(frame(w));
        if (w2) serial.line("COM2").send(frame(*w2));
        s.RCOMM();
        return s.state();
    }
};
