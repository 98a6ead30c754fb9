/*
 * Runs one weight reading for the dialog. open resets the counters, plays the reading sound, sends
 * the Reading output pattern and picks the scale from the override or the default setting;
 * DISPLAYW then opens the port or pair, or ends the session when one fails. Each RCOMM reads one
 * frame per open slot, waiting up to kSignalTimeoutMs, and grades the weight by repeat count, by
 * the optional zero-first rule and by automatic acceptance. accept and cancel end the reading, and
 * close turns the final state into the outcome and the operator's message.
 */
#include "scale/ReadingSession.h"

#include <cctype>
#include <chrono>

#include "core/SoundPlayer.h"
#include "scale/LiveWeight.h"
#include "scale/OutputController.h"
#include "scale/Repeats.h"
#include "scale/WeightText.h"

namespace scale {

namespace {
constexpr int kPollMs = 5;  // pause between reads of an empty ring while a frame is awaited
}

ReadingSession::ReadingSession(const ScaleSettings& settings, ReadingServices services)
    : settings_(settings), services_(services) {}

ReadingSession::~ReadingSession() { closePorts(); }

void ReadingSession::open(std::optional<char> scaleOverride) {
    // With zeroFirst set, the scale must first read 0 stably before any weight is graded;
    // otherwise zero counts as already seen.
    LZEROW_ = !settings_.zeroFirst;
    NWEI_ = NOLDWEI_ = 0;
    NCHKW_ = NNCOL_ = 0;
    slotWeight_ = {0, 0};
    for (auto& s : slots_) s.LOPEN = false;
    LEXIT_ = false;
    readOnce_ = false;

    if (services_.sounds) services_.sounds->TSOUND(12);
    if (services_.outputs) services_.outputs->send(OutputEvent::Reading, services_.direction);

    const std::string& def = settings_.defaultScale;
    char first = scaleOverride ? *scaleOverride : (def.empty() ? ' ' : def[0]);
    // A first character other than "+" or 1..4 leaves NCPORT_ blank, and no port is opened until
    // MULTISCL picks one.
    NCPORT_ = std::string_view("+1234").find(first) != std::string_view::npos && first != '\0' ? first : ' ';
    // A "+" that names one port twice is refused; a "+" default shorter than three characters is
    // kept, and DISPLAYW then falls back to ports 1 and 2.
    if (NCPORT_ == '+' && def.size() >= 3 && def[1] == def[2]) NCPORT_ = ' ';
    if (NCPORT_ != ' ') DISPLAYW();
}

bool ReadingSession::MULTISCL(std::string_view entry) {
    // Takes a single character, upper-cased, from "+1234", and takes "+" only when the default
    // names two different ports.
    if (entry.size() != 1) return false;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    if (std::string_view("+1234").find(c) == std::string_view::npos) return false;
    const std::string& def = settings_.defaultScale;
    if (c == '+' && (def.size() < 3 || def[1] == def[2])) return false;
    NCPORT_ = c;
    DISPLAYW();
    return true;
}

void ReadingSession::DISPLAYW() {
    // Does nothing when no scale is chosen, when the ports are already open, or after close, so a
    // second choice during a reading does not reopen them.
    if (NCPORT_ == ' ' || timerRunning_ || closed_) return;
    const std::string& def = settings_.defaultScale;
    bool ok;
    if (NCPORT_ == '+') {
        CNOFSCALE_ = kTwoScalesAdded;
        int a = def.size() > 1 ? def[1] - '0' : 1;
        int b = def.size() > 2 ? def[2] - '0' : 2;
        ok = COPEN(services_.ports, settings_, a, slots_[0]);
        // failedPort_ follows the port being opened so that close can name the one that failed; if
        // the first port of a pair fails, the second is not tried.
        failedPort_ = a;
        if (ok) {
            ok = COPEN(services_.ports, settings_, b, slots_[1]);
            failedPort_ = b;
        }
        formats_[0] = frameFormatOf(slots_[0], settings_);
        formats_[1] = frameFormatOf(slots_[1], settings_);
    } else {
        int port = NCPORT_ - '0';
        CNOFSCALE_ = port;
        ok = COPEN(services_.ports, settings_, port, slots_[0]);
        failedPort_ = port;
        formats_[0] = frameFormatOf(slots_[0], settings_);
    }
    timerRunning_ = ok;
    portFailed_ = !ok;
    // A reading that cannot start ends here; its close says which port failed.
    if (!ok) {
        LEXIT_ = true;
        closePorts();
    } else {
        failedPort_ = 0;
    }
}

std::int64_t ReadingSession::GETWEI(int slot) {
    ReadingSlot& s = slots_[slot];
    // A new cutter is made on each call, so the bytes of a frame cut off by the deadline are not
    // carried into the next read.
    FrameCutter cutter(formats_[slot]);
    std::string buf(1024, '\0');
    const auto start = services_.clock.monotonic();
    const auto limit = std::chrono::milliseconds(kSignalTimeoutMs);
    while (services_.clock.monotonic() - start < limit) {
        size_t n = ports::READCOMM(s.NCOMM.get(), buf);
        ports::GETCOMMERROR(s.NCOMM.get());
        // The bytes of this read after a complete frame are dropped.
        cutter.feed(std::string_view(buf.data(), n));
        if (cutter.complete()) {
            slotWeight_[slot] = decodeFrame(cutter.frame(), formats_[slot], slotWeight_[slot]);
            return slotWeight_[slot];
        }
        services_.clock.sleepMs(kPollMs);  // let more bytes come rather than spin
    }
    // Only a read that never saw a start character counts as a lost signal; a frame begun but
    // unfinished gives 0 and the reading goes on.
    if (!cutter.sawStart()) {
        signalLost_ = true;
        LEXIT_ = true;
        NNCOL_ = static_cast<int>(ReadingState::NoSignal);
    }
    slotWeight_[slot] = 0;
    return 0;
}

void ReadingSession::RCOMM() {
    if (!timerRunning_ || LEXIT_) return;
    std::int64_t w = GETWEI(0);
    // The second scale is read only while the first still has signal, and its weight is added to
    // the first.
    if (!signalLost_ && slots_[1].LOPEN) w += GETWEI(1);
    if (signalLost_) return;  // closing with state 3
    NWEI_ = w;
    readOnce_ = true;

    const int stable = settings_.stable;
    countRepeats(NWEI_, NOLDWEI_, NCHKW_, stable);
    // A stable 0 sets LZEROW_, and from then on weights are graded.
    if (NWEI_ == 0 && NCHKW_ >= stable) LZEROW_ = true;
    // Until zero has been seen, any nonzero weight restarts the repeat count.
    if (!LZEROW_ && NWEI_ != 0) NCHKW_ = 0;
    // NNCOL_ is 0 before zero has been seen; after that it is 2 once the weight is stable and not
    // negative, and 1 otherwise.
    if (LZEROW_)
        NNCOL_ = NCHKW_ >= stable && NWEI_ >= 0 ? 2 : 1;
    else
        NNCOL_ = 0;
    // Without operator acceptance a stable positive weight ends the reading by itself; a stable 0
    // does not.
    if (!settings_.operatorAccepts && NNCOL_ == 2 && NWEI_ > 0) LEXIT_ = true;
}

void ReadingSession::accept() {
    // Acceptance ends only a stable reading; otherwise a tone sounds and the reading goes on.
    if (NNCOL_ == static_cast<int>(ReadingState::Stable))
        LEXIT_ = true;
    else
        services_.sound.tone(900, 1000 / 18);
}

void ReadingSession::cancel() {
    LEXIT_ = true;
    // close reads WaitingForZero as a cancel; the weight is cleared with it.
    NNCOL_ = static_cast<int>(ReadingState::WaitingForZero);
    NWEI_ = 0;
}

void ReadingSession::closePorts() {
    for (auto& s : slots_) {
        if (s.LOPEN) {
            ports::CLOSECOMM(s.NCOMM);
            ports::GETCOMMERROR(s.NCOMM.get());
            s.LOPEN = false;
        }
        s.NCOMM.reset();
    }
    // Clearing timerRunning_ makes every later RCOMM return at once.
    timerRunning_ = false;
}

ReadingOutcome ReadingSession::close(ports::Ui& ui) {
    closePorts();
    // closed_ keeps DISPLAYW from opening the ports again once the outcome is taken.
    closed_ = true;
    ReadingOutcome out;
    out.scaleNumber = CNOFSCALE_;
    out.state = state();
    // A port failure comes first: the message names the port, and its device when one is known,
    // and nothing is accepted.
    if (portFailed_) {
        const std::string name = ports::comName(failedPort_);
        const std::string device = services_.ports.deviceOf(name);
        ui.message("  Receive weighing signal",
                   "CANNOT OPEN " + name + (device.empty() ? "" : " (" + device + ")") + " !", ports::MsgKind::Stop);
    } else if (out.state == ReadingState::Stable) {
        // Only a stable state gives an accepted reading, carrying the weight and the scale number.
        out.accepted = Reading{NWEI_, CNOFSCALE_};
    } else {
        // Any state other than Stable or the cancel state, Motion included, is reported as an
        // out-of-signal stop.
        const bool cancelled = out.state == ReadingState::WaitingForZero;
        ui.message("  Receive weighing signal", cancelled ? "Receiving cancel !" : "Out of weighing signal !",
                   cancelled ? ports::MsgKind::Info : ports::MsgKind::Stop);
    }
    return out;
}

std::string ReadingSession::weightText() const { return scale::weightText(NWEI_); }

std::string_view ReadingSession::stateWords() const {
    // The checks run in order: port failure, lost signal, not started (empty words), no frame yet,
    // negative weight, and then the reading state.
    if (portFailed_) return liveStateWords(LiveState::PortError);
    if (signalLost_) return liveStateWords(LiveState::NoSignal);
    if (!timerRunning_ && !LEXIT_) return "";
    if (!readOnce_) return liveStateWords(LiveState::Waiting);
    if (NWEI_ < 0) return liveStateWords(LiveState::Negative);
    switch (state()) {
        case ReadingState::Stable: return liveStateWords(LiveState::Stable);
        case ReadingState::WaitingForZero: return "WAITING FOR ZERO";
        default: return liveStateWords(LiveState::Motion);
    }
}

}  // namespace scale
