/*
 * Keeps a running weight from the watched scale, or from two scales added, without ever waiting.
 * configure picks the ports from the default-scale setting, and openPorts gives each open slot its
 * own frame cutter. Each poll drains what has arrived, decodes complete frames, and once every
 * open slot has sent a new frame it sums the slots and grades the total by its repeat count. A
 * port that fails to open, or one given up through lend, is retried from poll after a wait; stop
 * closes everything and parks the object in Stopped.
 */
#include "scale/LiveWeight.h"

#include "scale/Repeats.h"
#include "scale/WeightText.h"

namespace scale {

// Stopped has no words of its own and falls through to "READING".
std::string_view liveStateWords(LiveState s) {
    switch (s) {
        case LiveState::Waiting: return "WAITING";
        case LiveState::Stable: return "STABLE";
        case LiveState::Motion: return "MOTION";
        case LiveState::Negative: return "NEGATIVE";
        case LiveState::NoSignal: return "NO SIGNAL";
        case LiveState::PortError: return "PORT ERROR";
        case LiveState::Lent: return "PORT IN USE";
        case LiveState::Stopped: break;
    }
    return "READING";
}

namespace {
// Gives the digit at `at` when it is 1 to 4, otherwise `fallback`; a string too short to reach
// `at` also gives `fallback`.
int portDigit(const std::string& def, std::size_t at, int fallback) {
    return def.size() > at && def[at] >= '1' && def[at] <= '4' ? def[at] - '0' : fallback;
}
}  // namespace

LiveWeight::LiveWeight(const ScaleSettings& settings, ports::PortFactory& ports, ports::Clock& clock)
    : ports_(ports), clock_(clock) {
    configure(settings);
}

void LiveWeight::configure(const ScaleSettings& settings) {
    settings_ = settings;
    // The scale the reading dialog would read without asking; when it asks ("0", or "+"
    // over one port twice), the first port of the pair.
    const std::string& def = settings.defaultScale;
    // An empty setting is read as "0", the asking case.
    const char first = def.empty() ? '0' : def[0];
    // a and b are the second and third characters as port digits, 1 and 2 when absent or out of
    // range; for "+12" they are 1 and 2, for "0" both fall back and a is 1.
    const int a = portDigit(def, 1, 1), b = portDigit(def, 2, 2);
    if (first >= '1' && first <= '4') {
        portNumbers_ = {first - '0', 0};
        scaleNumber_ = first - '0';
    } else if (first == '+' && a != b) {
        portNumbers_ = {a, b};
        scaleNumber_ = kTwoScalesAdded;
    } else {
        // Every other first character, "0" included, watches port a alone: "0" gives port 1 and
        // "034" gives port 3.
        portNumbers_ = {a, 0};
        scaleNumber_ = a;
    }
}

// The ports are closed on destruction even when stop was never called.
LiveWeight::~LiveWeight() { closePorts(); }

void LiveWeight::start() {
    // Any state but Stopped counts as started, PortError and Lent included, so a second start does
    // not reopen the ports.
    if (started()) return;
    openPorts();
}

void LiveWeight::stop() {
    closePorts();
    state_ = LiveState::Stopped;
}

bool LiveWeight::holds(std::string_view portName) const {
    for (int i = 0; i < 2; ++i)
        if (slots_[i].LOPEN && portName == ports::comName(portNumbers_[i])) return true;
    return false;
}

void LiveWeight::lend() {
    // A stopped live weight stays Stopped rather than becoming Lent, so polls will not take the
    // port back.
    if (state_ == LiveState::Stopped) return;
    closePorts();
    state_ = LiveState::Lent;
    // The lend time is stamped so that poll waits kLendMs before trying to reopen.
    lastTry_ = clock_.monotonic();
}

bool LiveWeight::openPorts() {
    // lastTry_ is stamped before the attempt, so the retry wait in poll counts from it whether the
    // attempt succeeds or fails.
    lastTry_ = clock_.monotonic();
    closePorts();
    for (int i = 0; i < 2; ++i) {
        // Slot 1 has port number 0 and is skipped unless two scales are added.
        if (portNumbers_[i] == 0) continue;
        if (!COPEN(ports_, settings_, portNumbers_[i], slots_[i])) {
            // One failed port closes the other too, so a pair is never left half open.
            closePorts();
            // A failure while Lent keeps Lent, so the next attempt still comes after kLendMs
            // rather than kRetryMs.
            if (state_ != LiveState::Lent) state_ = LiveState::PortError;
            return false;
        }
        formats_[i] = frameFormatOf(slots_[i], settings_);
        cutters_[i].emplace(formats_[i]);
        slotWeight_[i] = 0;
        fresh_[i] = false;
        // The signal timeout counts from the opening, so a scale that never sends turns NoSignal
        // after kSignalTimeoutMs.
        lastFrame_[i] = lastTry_;
    }
    state_ = LiveState::Waiting;
    previous_ = 0;
    // The repeat count starts over, so a reopened port must show the same weight `stable` times
    // again before it reads Stable.
    repeats_ = 0;
    return true;
}

void LiveWeight::closePorts() {
    for (auto& s : slots_) {
        if (s.LOPEN) ports::CLOSECOMM(s.NCOMM);
        s.NCOMM.reset();
        s.LOPEN = false;
    }
    // The cutters are dropped with the ports; drain dereferences its cutter, so it may only run on
    // a slot that openPorts opened.
    for (auto& c : cutters_) c.reset();
}

bool LiveWeight::drain(int slot) {
    ReadingSlot& s = slots_[slot];
    FrameCutter& cutter = *cutters_[slot];
    std::string buf(1024, '\0');
    bool got = false;
    for (;;) {
        const std::size_t n = ports::READCOMM(s.NCOMM.get(), buf);
        std::string_view data(buf.data(), n);
        while (!data.empty()) {
            // feed returns how many bytes it took; the rest of the read is fed again after each
            // complete frame, so several frames in one read are all decoded and the last one sets
            // the slot's weight.
            data.remove_prefix(cutter.feed(data));
            if (cutter.complete()) {
                // A frame split over two polls is joined: the cutter keeps its part.
                slotWeight_[slot] = decodeFrame(cutter.frame(), formats_[slot], slotWeight_[slot]);
                cutter.reset();
                got = true;
            }
        }
        // A full buffer means more may be waiting, so reading goes on until a read comes back
        // short; 1024 bytes followed by 300 bytes ends after the second read.
        if (n < buf.size()) break;
    }
    ports::GETCOMMERROR(s.NCOMM.get());  // an overrun of the idle ring is of no consequence here
    return got;
}

void LiveWeight::poll() {
    if (state_ == LiveState::Stopped) return;
    const auto now = clock_.monotonic();
    // While the state is PortError or Lent nothing is read; the ports are retried once the wait
    // has passed since the last try, 1000 ms when lent and 5000 ms after a failure.
    if (state_ == LiveState::PortError || state_ == LiveState::Lent) {
        const int wait = state_ == LiveState::Lent ? kLendMs : kRetryMs;
        if (now - lastTry_ >= std::chrono::milliseconds(wait)) openPorts();
        return;
    }
    bool allFresh = true;
    for (int i = 0; i < 2; ++i) {
        if (!slots_[i].LOPEN) continue;
        if (drain(i)) {
            fresh_[i] = true;
            lastFrame_[i] = now;
        }
        // Any open slot silent for kSignalTimeoutMs sets NoSignal at once, whatever the other slot
        // says, and the rest of this poll is skipped.
        if (now - lastFrame_[i] >= std::chrono::milliseconds(kSignalTimeoutMs)) {
            state_ = LiveState::NoSignal;
            repeats_ = 0;
            return;
        }
        allFresh = allFresh && fresh_[i];
    }
    if (!allFresh) return;  // the state stands until every scale has spoken again
    // The fresh flags are cleared so the next total waits for a new frame from every open slot.
    fresh_ = {false, false};
    // For two scales reading 1200 and 800 the total is 2000.
    weight_ = slotWeight_[0] + slotWeight_[1];
    countRepeats(weight_, previous_, repeats_, settings_.stable);
    // Negative wins over the repeat count, so a steady weight below zero never shows Stable.
    if (weight_ < 0)
        state_ = LiveState::Negative;
    else
        state_ = repeats_ >= settings_.stable ? LiveState::Stable : LiveState::Motion;
}

bool LiveWeight::hasWeight() const {
    return state_ == LiveState::Stable || state_ == LiveState::Motion || state_ == LiveState::Negative;
}

std::string LiveWeight::scaleCaption() const {
    // Two scales added read as "SCALE 1+2", a single scale as "SCALE 3".
    if (scaleNumber_ == kTwoScalesAdded)
        return "SCALE " + std::to_string(portNumbers_[0]) + "+" + std::to_string(portNumbers_[1]);
    return "SCALE " + std::to_string(scaleNumber_);
}

std::string LiveWeight::weightText() const { return hasWeight() ? scale::weightText(weight_) : std::string(); }

}  // namespace scale
