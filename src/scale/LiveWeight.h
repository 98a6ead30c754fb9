#pragma once
// The live weight: the weight of the default scale (or of two scales added) read all the
// time while no reading dialog owns the port, so the clerk sees the bridge before pressing
// W. It is polled from the screen's timer and never waits: each poll takes the bytes that
// have come, cuts and decodes frames with the reading dialog's decoder, and counts repeats
// by the dialog's rule. The reading dialog takes the port over: `stop()` closes it,
// `start()` opens it again afterwards. No widgets here.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/SerialPort.h"
#include "scale/Frame.h"
#include "scale/ScaleComm.h"
#include "scale/ScaleSettings.h"

namespace scale {

// What the live weight shows besides the figure; each has its words, so the state is
// never told by colour alone.
enum class LiveState {
    Waiting,    // the port is open, no frame yet
    Stable,     // the same weight `stable` times in a row, not negative
    Motion,     // the weight is still changing
    Negative,   // below zero
    NoSignal,   // no complete frame for 4 seconds
    PortError,  // the port could not be opened (tried again every few seconds)
    Lent,       // another part of the program opened the port; taken back once it is free
    Stopped,    // the reading dialog owns the port, or not started
};

// "STABLE", "MOTION", "NEGATIVE", "NO SIGNAL", "PORT ERROR", "WAITING", "PORT IN USE",
// "READING".
std::string_view liveStateWords(LiveState s);

class LiveWeight {
public:
    static constexpr int kSignalTimeoutMs = 4000;  // as the reading dialog's signal loss
    static constexpr int kRetryMs = 5000;          // a port that failed is tried again
    static constexpr int kLendMs = 1000;           // a lent port is asked back after this

    LiveWeight(const ScaleSettings& settings, ports::PortFactory& ports, ports::Clock& clock);
    ~LiveWeight();
    LiveWeight(const LiveWeight&) = delete;
    LiveWeight& operator=(const LiveWeight&) = delete;

    // Takes new settings (edited meanwhile) for the next start; the watched scale follows.
    void configure(const ScaleSettings& settings);
    // Opens the port or ports of the watched scale; PortError when one cannot be opened.
    void start();
    // Closes the ports (the reading dialog is about to open them).
    void stop();
    bool started() const { return state_ != LiveState::Stopped; }

    // True when the live weight has the port of this name ("COM1".."COM4") open.
    bool holds(std::string_view portName) const;
    // Closes the ports for another opener (a response line, an output controller on the
    // scale's port); polls take them back once they can be opened again.
    void lend();

    // Takes what has come since the last poll; the interval is the reading interval.
    void poll();
    int pollMs() const { return settings_.timerMs; }

    LiveState state() const { return state_; }
    // The last weight; meaningful in Stable, Motion and Negative.
    std::int64_t weight() const { return weight_; }
    bool hasWeight() const;
    // 1..4, or kTwoScalesAdded (as CNOFSCALE).
    int scaleNumber() const { return scaleNumber_; }
    // "SCALE 1", "SCALE 1+2".
    std::string scaleCaption() const;
    // The weight as the reading dialog shows it ("12,340 Kg."), "" when there is none.
    std::string weightText() const;

private:
    // Opens the ports; a failure is PortError, or stays Lent while the port is lent.
    bool openPorts();
    void closePorts();
    // Reads and decodes every complete frame waiting on one slot; true when one came.
    bool drain(int slot);

    ScaleSettings settings_;
    ports::PortFactory& ports_;
    ports::Clock& clock_;
    std::array<int, 2> portNumbers_{1, 0};  // the second is 0 unless two scales are added
    int scaleNumber_ = 1;
    std::array<ReadingSlot, 2> slots_;
    std::array<std::optional<FrameCutter>, 2> cutters_;
    std::array<FrameFormat, 2> formats_;
    std::array<std::int64_t, 2> slotWeight_{0, 0};
    std::array<bool, 2> fresh_{false, false};  // a frame came since the weight was last counted
    std::array<std::chrono::steady_clock::time_point, 2> lastFrame_{};
    std::chrono::steady_clock::time_point lastTry_{};
    LiveState state_ = LiveState::Stopped;
    std::int64_t weight_ = 0;
    std::int64_t previous_ = 0;
    int repeats_ = 0;
};

}  // namespace scale
