#include <gtest/gtest.h>

#include "ports/Clock.h"

// The manual clock carries its time of day over midnight into the next day, which the
// retry loops that measure waits on the seconds-since-midnight clock depend on.
TEST(ManualClock, SleepingCrossesMidnight) {
    ports::ManualClock c;
    c.t.jdn = 2459581;
    c.t.secondsOfDay = 86399.5;
    c.sleepMs(1000);
    EXPECT_EQ(c.t.jdn, 2459582);
    EXPECT_NEAR(c.t.secondsOfDay, 0.5, 1e-9);
}

TEST(SystemClock, TodayIsAPlausibleDate) {
    ports::SystemClock c;
    auto t = c.now();
    EXPECT_GT(t.jdn, 2460000);  // after 2023
    EXPECT_GE(t.secondsOfDay, 0.0);
    EXPECT_LT(t.secondsOfDay, 86400.0);
}
