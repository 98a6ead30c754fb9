#pragma once
// Two Hayes modems and the telephone line between them, apart from their I/O: what each
// modem answers to the AT commands its program writes (ATZ, ATH, ATS0=n, ATDT, ATA, ATE,
// ATO, +++ with its guard time), the rings, and the data relayed between the two once
// connected, limited to a number of bytes per second per direction. Faults on request:
// the outcome of the next call (CONNECT, BUSY, NO CARRIER, no answer), a byte of the data
// changed, the line cut silent, the carrier dropped.
//
// Times are seconds on one monotonic clock, passed in by the caller.
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modemsim {

// How the next calls end up: connected once answered (ATA, or S0 rings); BUSY at once;
// NO CARRIER to both once answered; or never picked up at all: no RING at the far end and
// not a word to the caller, whose program must give up by itself.
enum class Outcome { Connect, Busy, NoCarrier, NoAnswer };

struct Settings {
    double bytesPerSecond = 0;  // per direction; 0: no limit
    double ringInterval = 2.0;  // between two RINGs
    double guardTime = 0.5;     // silence around "+++"
    int noAnswerRings = 8;      // rings before the caller gets NO CARRIER
    bool echo = true;           // command-mode echo after ATZ
    Outcome outcome = Outcome::Connect;
};

class ModemPair {
public:
    explicit ModemPair(Settings s);

    // Bytes the program at side 0 ("A") or 1 ("B") wrote to its modem.
    void input(int side, std::string_view bytes, double now);
    // Time passes: rings, the escape guard, data due at the far end.
    void tick(double now);
    // The program at a side closed its port: the modem hangs up and resets.
    void closed(int side, double now);
    // What must be written to the side's program now (replies, rings, delivered data).
    std::string takeOutput(int side);
    // When tick() must next run; infinity when nothing is pending.
    double nextEvent() const;

    // A control command (see kCommands); returns "ok ..." or "error ...".
    std::string command(std::string_view line, double now);
    bool quitRequested() const { return quit_; }
    // What happened since the last call ("B RING", "CONNECT", "A HANGUP", ...).
    std::vector<std::string> takeEvents();

    // Each byte of data as it arrives at the far end: the side it came from and the time
    // its last bit arrived (a line of N bytes per second takes 1/N s per byte).
    std::function<void(int from, char byte, double at)> onDeliver;

    static constexpr const char* kCommands =
        "Commands (one per line on standard input):\n"
        "  answer connect|busy|nocarrier|noanswer   outcome of the next calls (noanswer:\n"
        "                   the far end never rings and the caller hears nothing)\n"
        "  rate N           bytes per second per direction (0: no limit)\n"
        "  corrupt A|B N    change the Nth data byte side A (or B) sends in a call\n"
        "  cut A|B N        the line goes silent after the Nth data byte from A (or B)\n"
        "  cut              the line goes silent now (a cable pulled)\n"
        "  drop             the carrier is lost now: both sides get NO CARRIER\n"
        "  status           the state of both modems\n"
        "  quit             end the simulator\n";

private:
    enum class State { Idle, Dialing, Ringing, Online, Escaped };
    struct Side {
        State state = State::Idle;
        std::string line;  // command being typed
        std::string out;   // to its program
        bool echo = true;
        int s0 = 0;  // rings before answering by itself; 0 never
        int rings = 0;
        double nextRing = 0;
        double lastByteAt = -1e9;  // last byte from its program
        int plus = 0;              // '+' in a row after a guard time of silence
        long long sent = 0;        // data bytes from it in this call
        long long corruptAt = 0;   // 1-based; 0 none
        long long cutAt = 0;
    };
    struct Pending {
        double at;
        char byte;
    };

    void commandLine(int s, std::string cmd, double now);
    void reply(int s, std::string_view text);
    void startCall(int s, double now);
    void answer(int s, double now);
    void hangUp(int s, bool tellOther, const char* why);
    void relay(int from, char c, double now);
    void deliver(double now);
    void event(std::string e) { events_.push_back(std::move(e)); }
    static char name(int s) { return s == 0 ? 'A' : 'B'; }

    Settings set_;
    Side sides_[2];
    std::deque<Pending> queue_[2];  // data from side i on its way to the other
    double busyUntil_[2] = {0, 0};
    bool silent_ = false;  // the line was cut in this call
    bool quit_ = false;
    std::vector<std::string> events_;
};

// "A" -> 0, "B" -> 1, anything else -1.
int sideOf(std::string_view s);

}  // namespace modemsim
