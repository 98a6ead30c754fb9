#pragma once
// The clock the system reads: today's date, the time of day, a sleep. Real in the
// program, settable in tests (ManualClock).
#include <chrono>
#include <cstdint>

namespace ports {

struct LocalTime {
    std::int32_t jdn = 0;       // Julian day number of today's date
    double secondsOfDay = 0.0;  // seconds since midnight, with a fraction
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
    // A monotonic clock for timeouts that must not jump with the wall clock.
    virtual std::chrono::steady_clock::time_point monotonic() = 0;
    virtual void sleepMs(int ms) = 0;
};

// The machine's clock (local time zone).
class SystemClock final : public Clock {
public:
    LocalTime now() override;
    std::chrono::steady_clock::time_point monotonic() override;
    void sleepMs(int ms) override;
};

// A clock a test sets by hand; sleeping advances it instead of waiting.
class ManualClock final : public Clock {
public:
    LocalTime t;
    std::chrono::steady_clock::time_point mono{};
    LocalTime now() override { return t; }
    std::chrono::steady_clock::time_point monotonic() override { return mono; }
    void sleepMs(int ms) override { advanceMs(ms); }
    void advanceMs(int ms);
};

}  // namespace ports
