/*
 * Turns the machine's local wall-clock time into a Julian day number plus fractional seconds since
 * midnight, and lets a test clock move its monotonic point and its local time forward together.
 */
#include "ports/Clock.h"

#include <ctime>
#include <thread>

namespace ports {

namespace {
// Julian day number of a proleptic Gregorian date.
std::int32_t jdnOf(int y, int m, int d) {
    // Counts years from March, so a is 1 for January and February; 2000-01-01 gives a=1, yy=6799,
    // mm=10 and day number 2451545.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
}  // namespace

LocalTime SystemClock::now() {
    auto tp = std::chrono::system_clock::now();
    std::time_t tt = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // tm holds whole seconds only; this millisecond remainder supplies the fraction.
    auto sub = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()) % 1000;
    LocalTime lt;
    lt.jdn = jdnOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    lt.secondsOfDay = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + sub.count() / 1000.0;
    return lt;
}

std::chrono::steady_clock::time_point SystemClock::monotonic() { return std::chrono::steady_clock::now(); }

void SystemClock::sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ManualClock::advanceMs(int ms) {
    mono += std::chrono::milliseconds(ms);
    t.secondsOfDay += ms / 1000.0;
    while (t.secondsOfDay >= 86400.0) {
        t.secondsOfDay -= 86400.0;
        ++t.jdn;
    }
}

}  // namespace ports
