#pragma once
// The weight reading: polls one scale, or two whose weights are added, cuts and decodes
// frames, decides when the weight is stable, and ends with an accepted weight and the
// scale number, a cancel, or a lost signal. No widgets here: the dialog forwards its
// timer ticks and buttons and shows what this class holds; `tsdb scale-test` drives it
// from the command line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "scale/Frame.h"
#include "scale/ScaleComm.h"
#include "scale/ScaleSettings.h"

namespace scale {

class OutputController;
}  // namespace scale
namespace core {
class SoundPlayer;
}  // namespace core
namespace scale {

// The reading state, which also chooses the colours of the weight.
enum class ReadingState : int {
    WaitingForZero = 0,  // a stable zero must come first; also the state after CANCEL
    NotStable = 1,       // moving, not repeated enough yet, or negative
    Stable = 2,          // stable and not negative: may be accepted
    NoSignal = 3,        // nothing received for 4 seconds: the reading ends
};

struct Reading {
    std::int64_t weight = 0;
    int scaleNumber = 0;  // 1 to 4 a port, 9 two scales added
};

struct ReadingOutcome {
    std::optional<Reading> accepted;  // set when the reading ended with a weight taken
    int scaleNumber = 0;              // CNOFSCALE after the reading, even without a weight
    ReadingState state = ReadingState::WaitingForZero;
};

// What a reading needs from the process.
struct ReadingServices {
    ports::PortFactory& ports;
    ports::Clock& clock;
    ports::Sound& sound;                  // the ACCEPT beep
    core::SoundPlayer* sounds = nullptr;  // sound 12 when the reading opens
    OutputController* outputs = nullptr;  // "Out#2"/"Out#5" when the reading opens
    int direction = 0;                    // CIODIR, 0 or 3
};

class ReadingSession {
public:
    static constexpr const char* kTitle = "  WEIGHT READING";
    static constexpr int kSignalTimeoutMs = 4000;

    ReadingSession(const ScaleSettings& settings, ReadingServices services);
    ~ReadingSession();
    ReadingSession(const ReadingSession&) = delete;
    ReadingSession& operator=(const ReadingSession&) = delete;

    // Opening: clears the reading state, plays sound 12, sends the reading pattern, picks
    // the scale from "Default" and, when one is set, starts the reading. `scaleOverride`
    // ("1".."4" or "+") stands for the first character of "Default".
    void open(std::optional<char> scaleOverride = std::nullopt);

    // True while the scale must still be chosen in the SCALE field.
    bool asksForScale() const { return NCPORT_ == ' '; }
    // The SCALE field's validation: accepts "+" or "1".."4" (upper-cased), then starts the
    // reading. "+" is refused when "Default" names the same port twice.
    bool MULTISCL(std::string_view entry);

    // Opens the port or ports of the chosen scale; the timer runs when they opened.
    void DISPLAYW();
    bool timerRunning() const { return timerRunning_; }
    int timerMs() const { return settings_.timerMs; }

    // One reading cycle, run on every timer tick.
    void RCOMM();
    // Reads one frame from the port of slot 0 or 1: its signed weight, 0 when none came
    // within 4 seconds (and the signal is lost when not even a start character came).
    std::int64_t GETWEI(int slot);

    // ACCEPT: takes the weight in state 2, otherwise beeps. CANCEL: ends with no weight.
    void accept();
    void cancel();
    // CANCEL is offered when "Exit" is "1".
    bool cancelOffered() const { return settings_.cancelButton; }
    // A port of the scale could not be opened: the reading has ended (LEXIT) and its
    // close names the port and its device.
    bool portFailed() const { return portFailed_; }
    // True when the dialog may close.
    bool LEXIT() const { return LEXIT_; }

    // Closes the ports and gives the outcome; a reading that ended without a weight says
    // why ("Receiving cancel !" or "Out of weighing signal !").
    ReadingOutcome close(ports::Ui& ui);

    std::int64_t weight() const { return NWEI_; }
    ReadingState state() const { return static_cast<ReadingState>(NNCOL_); }
    int repeats() const { return NCHKW_; }
    char scale() const { return NCPORT_; }
    int scaleNumber() const { return CNOFSCALE_; }
    std::string weightText() const;
    // The state in words beside the weight, as the live weight says it: "STABLE",
    // "MOTION", "NEGATIVE", "NO SIGNAL", "PORT ERROR", "WAITING" (no frame yet), "WAITING
    // FOR ZERO"; "" while the scale is not chosen.
    std::string_view stateWords() const;

private:
    void closePorts();

    const ScaleSettings& settings_;
    ReadingServices services_;
    char NCPORT_ = ' ';
    std::int64_t NWEI_ = 0;
    std::int64_t NOLDWEI_ = 0;
    int NCHKW_ = 0;
    bool LZEROW_ = true;
    int NNCOL_ = 0;
    bool LEXIT_ = false;
    int CNOFSCALE_ = 0;
    std::array<ReadingSlot, 2> slots_;
    std::array<FrameFormat, 2> formats_;
    // Each slot's share of the last weight: a damaged frame repeats its own scale's
    // weight, so two scales added never count one of them twice.
    std::array<std::int64_t, 2> slotWeight_{0, 0};
    bool timerRunning_ = false;
    bool portFailed_ = false;
    int failedPort_ = 0;     // the port that could not be opened
    bool readOnce_ = false;  // a cycle has read a weight
    bool signalLost_ = false;
    bool closed_ = false;
};

}  // namespace scale
