/*
 * Simulates two modems, A (0) and B (1), joined by a line. input takes bytes from one side's
 * program: in command state it gathers AT lines and answers them, while online it relays the bytes
 * to the other side through a per-sender queue timed by the byte rate. The caller passes the time
 * as now and must call tick to advance rings, the +++ escape and delivery; nextEvent tells when
 * the next of these is due. Replies and delivered bytes collect in each side's out for takeOutput,
 * log lines collect in events_ for takeEvents, and command sets test conditions such as the call
 * outcome, the rate, corruption, cuts and drops.
 */
#include "ModemPair.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace modemsim {

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// st is a State cast to int and must be 0 to 4; the names are in the order idle, dialing, ringing,
// online, escaped.
const char* stateName(int st) {
    static const char* names[] = {"idle", "dialing", "ringing", "online", "escaped"};
    return names[st];
}

// Sent to both sides when a call connects, and to one side when ATO resumes it.
constexpr const char* kConnect = "CONNECT 9600";
// Characters past 80 are dropped; a carriage return still ends the line.
constexpr std::size_t kMaxCommand = 80;

}  // namespace

// Case-insensitive and trimmed, so " b " gives 1; anything other than A or B gives -1.
int sideOf(std::string_view s) {
    std::string u = upper(trim(s));
    return u == "A" ? 0 : u == "B" ? 1 : -1;
}

ModemPair::ModemPair(Settings s) : set_(s) {
    for (Side& side : sides_) side.echo = set_.echo;
}

// Each reply is framed by CR LF on both sides, so "OK" goes out as "\r\nOK\r\n".
void ModemPair::reply(int s, std::string_view text) {
    sides_[s].out += "\r\n";
    sides_[s].out += text;
    sides_[s].out += "\r\n";
}

void ModemPair::input(int s, std::string_view bytes, double now) {
    Side& x = sides_[s];
    for (char c : bytes) {
        if (x.state == State::Online) {
            // "+++" counts as an escape only after a guard time of silence, and takes
            // effect after another one (tick); the plus signs are data until then.
            if (c == '+' && (x.plus > 0 || now - x.lastByteAt >= set_.guardTime))
                x.plus = x.plus < 3 ? x.plus + 1 : 0;
            else
                x.plus = 0;
            // Every online byte, the plus signs included, moves lastByteAt, so tick waits a full
            // guard time after the third plus. A fourth plus resets the count to 0.
            x.lastByteAt = now;
            // The plus signs are relayed as data as well.
            relay(s, c, now);
            continue;
        }
        x.lastByteAt = now;
        // The echo happens before the byte is interpreted, so the carriage return and a backspace
        // are echoed too.
        if (x.echo) x.out += c;
        if (c == '\r') {
            std::string line;
            // The line is swapped out so x.line is already empty while commandLine runs.
            line.swap(x.line);
            commandLine(s, std::move(line), now);
        } else if (c == '\b') {
            if (!x.line.empty()) x.line.pop_back();
        } else if (c != '\n' && x.line.size() < kMaxCommand) {
            x.line += c;
        }
    }
}

// Letters after "AT" are handled in order, and OK comes at the end. D, A, O and an unknown letter
// end the line early, with earlier letters already applied: "ATE0S0=2" turns echo off, sets s0 to
// 2 and replies OK.
void ModemPair::commandLine(int s, std::string cmd, double now) {
    std::string u = upper(trim(cmd));
    // Anything that is not a command (a line end, text over a cable) gets no answer.
    if (u.size() < 2 || u.compare(0, 2, "AT") != 0) return;
    Side& x = sides_[s];
    event(std::string(1, name(s)) + " " + u);
    std::size_t i = 2;
    // Reads the digits at i and gives 0 when there are none, so "ATH" behaves like "ATH0".
    auto number = [&] {
        int n = 0;
        while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) n = n * 10 + (u[i++] - '0');
        return n;
    };
    while (i < u.size()) {
        char c = u[i++];
        switch (c) {
            case ' ': break;
            case 'Z':
                hangUp(s, true, "RESET");
                x.echo = set_.echo;
                x.s0 = 0;
                break;
            case 'H':
                number();
                hangUp(s, true, "HANGUP");
                break;
            case 'E': x.echo = number() != 0; break;
            // Only register 0 is stored; "S0?" consumes the question mark but reports no value.
            case 'S': {
                int reg = number();
                if (i < u.size() && u[i] == '=') {
                    ++i;
                    int v = number();
                    if (reg == 0) x.s0 = v;
                } else if (i < u.size() && u[i] == '?') {
                    ++i;
                }
                break;
            }
            case 'V':
            case 'Q':
            case 'X':
            case 'L':
            case 'M':
            case '&':
                // After '&' the next character is skipped before the digits, so "AT&F" and "AT&D2"
                // are accepted and have no effect.
                if (c == '&' && i < u.size()) ++i;
                number();
                break;
            // Nothing after D is read, and no OK follows; the caller learns the result later from
            // RING, CONNECT, BUSY or NO CARRIER.
            case 'D': startCall(s, now); return;  // any number reaches the other side
            case 'A': answer(s, now); return;
            case 'O':
                // ATO resumes only an escaped call; the plus count is reset so the next +++ starts
                // again.
                if (x.state == State::Escaped) {
                    x.state = State::Online;
                    x.plus = 0;
                    reply(s, kConnect);
                } else {
                    reply(s, "NO CARRIER");
                }
                return;
            default: reply(s, "ERROR"); return;
        }
    }
    reply(s, "OK");
}

// A call starts only from Idle, and the other side must also be idle unless the outcome is Busy.
// nextRing is set to now, so the first RING comes on the next tick at or after now.
void ModemPair::startCall(int s, double now) {
    Side& x = sides_[s];
    Side& o = sides_[1 - s];
    if (x.state != State::Idle) {
        reply(s, "ERROR");
        return;
    }
    if (o.state != State::Idle || set_.outcome == Outcome::Busy) {
        event("BUSY");
        reply(s, "BUSY");
        return;
    }
    x.state = State::Dialing;
    if (set_.outcome == Outcome::NoAnswer) {
        // The far modem never picks up: it does not ring, and the calling modem says
        // nothing until its program gives up and hangs up.
        event("UNANSWERED");
        return;
    }
    o.state = State::Ringing;
    o.rings = 0;
    o.nextRing = now;
}

// Answering works only while ringing. With the NoCarrier outcome both sides go back to idle, each
// getting NO CARRIER.
void ModemPair::answer(int s, double now) {
    Side& x = sides_[s];
    Side& o = sides_[1 - s];
    if (x.state != State::Ringing) {
        reply(s, "NO CARRIER");
        return;
    }
    if (set_.outcome == Outcome::NoCarrier) {
        event("NO CARRIER");
        x.state = o.state = State::Idle;
        reply(s, "NO CARRIER");
        reply(1 - s, "NO CARRIER");
        return;
    }
    event("CONNECT");
    // Both sides come online with counters, queues and rate timing reset.
    for (int i = 0; i < 2; ++i) {
        Side& d = sides_[i];
        d.state = State::Online;
        d.plus = 0;
        d.sent = 0;
        d.lastByteAt = now;
        queue_[i].clear();
        busyUntil_[i] = now;
        reply(i, kConnect);
    }
    // Clearing silent_ keeps a cut from an earlier call out of the new one.
    silent_ = false;
}

// Does nothing from Idle. The other side hears NO CARRIER only if it was online, escaped or
// dialing, so a ringing side goes idle without a message. Both queues are emptied, so bytes still
// on their way are lost.
void ModemPair::hangUp(int s, bool tellOther, const char* why) {
    Side& x = sides_[s];
    Side& o = sides_[1 - s];
    if (x.state == State::Idle) return;
    event(std::string(1, name(s)) + " " + why);
    if (tellOther && (o.state == State::Online || o.state == State::Escaped || o.state == State::Dialing))
        reply(1 - s, "NO CARRIER");
    if (o.state != State::Idle) o.state = State::Idle;
    x.state = State::Idle;
    queue_[0].clear();
    queue_[1].clear();
    silent_ = false;
}

// After hanging up, the side's unread command text and pending output are discarded and echo and
// S0 go back to their defaults.
void ModemPair::closed(int s, double) {
    hangUp(s, true, "CLOSED");
    Side& x = sides_[s];
    x.line.clear();
    x.out.clear();
    x.echo = set_.echo;
    x.s0 = 0;
}

void ModemPair::relay(int from, char c, double now) {
    Side& x = sides_[from];
    // After a cut, bytes are dropped before they are counted.
    if (silent_) return;
    ++x.sent;
    // sent counts from 1, so corruptAt n flips the low bit of the nth byte once and then disarms.
    if (x.corruptAt > 0 && x.sent == x.corruptAt) {
        c = static_cast<char>(c ^ 0x01);
        x.corruptAt = 0;
        event(std::string("CORRUPT ") + name(from) + " " + std::to_string(x.sent));
    }
    double at = now;
    if (set_.bytesPerSecond > 0) {
        // Each byte arrives one byte-time after the later of now and the previous byte: at 10
        // bytes per second, two bytes sent at 0 arrive at 0.1 and 0.2. With a rate of 0 a byte is
        // due at once and goes out on the next deliver.
        at = std::max(now, busyUntil_[from]) + 1.0 / set_.bytesPerSecond;
        busyUntil_[from] = at;
    }
    queue_[from].push_back({at, c});
    // The nth byte itself is still queued; only later bytes are dropped.
    if (x.cutAt > 0 && x.sent == x.cutAt) {
        x.cutAt = 0;
        silent_ = true;  // what is already on its way still arrives
        event(std::string("CUT ") + name(from) + " " + std::to_string(x.sent));
    }
}

// Each sender's queue is delivered in order, up to the bytes due by now; onDeliver, when set, sees
// each byte with its arrival time.
void ModemPair::deliver(double now) {
    for (int i = 0; i < 2; ++i) {
        while (!queue_[i].empty() && queue_[i].front().at <= now) {
            const Pending& b = queue_[i].front();
            sides_[1 - i].out += b.byte;
            if (onDeliver) onDeliver(i, b.byte, b.at);
            queue_[i].pop_front();
        }
    }
}

void ModemPair::tick(double now) {
    for (int s = 0; s < 2; ++s) {
        Side& x = sides_[s];
        // The escape takes effect once three plus signs have been followed by a full guard time of
        // silence.
        if (x.state == State::Online && x.plus == 3 && now - x.lastByteAt >= set_.guardTime) {
            x.plus = 0;
            x.state = State::Escaped;
            event(std::string(1, name(s)) + " ESCAPE");
            reply(s, "OK");
        }
        if (x.state == State::Ringing && now >= x.nextRing) {
            // With noAnswerRings 3 the side rings at now, now plus one interval and now plus two,
            // and gives up at the fourth due time, telling the caller NO CARRIER.
            if (x.rings >= set_.noAnswerRings) {
                event("NO ANSWER");
                x.state = State::Idle;
                sides_[1 - s].state = State::Idle;
                reply(1 - s, "NO CARRIER");
                continue;
            }
            ++x.rings;
            x.nextRing = now + set_.ringInterval;
            event(std::string(1, name(s)) + " RING");
            reply(s, "RING");
            // With S0 at 2 the modem answers on the second ring.
            if (x.s0 > 0 && x.rings >= x.s0) answer(s, now);
        }
    }
    // Delivery comes last, so bytes due by now go out in the same tick as an answer made here.
    deliver(now);
}

std::string ModemPair::takeOutput(int side) {
    std::string out;
    out.swap(sides_[side].out);
    return out;
}

double ModemPair::nextEvent() const {
    // Infinity means nothing is pending; a dialing side with the NoAnswer outcome never adds a
    // time.
    double t = std::numeric_limits<double>::infinity();
    for (int s = 0; s < 2; ++s) {
        const Side& x = sides_[s];
        if (x.state == State::Online && x.plus == 3) t = std::min(t, x.lastByteAt + set_.guardTime);
        if (x.state == State::Ringing) t = std::min(t, x.nextRing);
        if (!queue_[s].empty()) t = std::min(t, queue_[s].front().at);
    }
    return t;
}

std::vector<std::string> ModemPair::takeEvents() {
    std::vector<std::string> e;
    e.swap(events_);
    return e;
}

std::string ModemPair::command(std::string_view line, double) {
    std::istringstream in{std::string(line)};
    std::string verb, a, b;
    in >> verb >> a >> b;
    verb = upper(verb);
    auto count = [](const std::string& text, long long& out) {
        char* end = nullptr;
        out = std::strtoll(text.c_str(), &end, 10);
        // count accepts only a whole positive integer with nothing after it.
        return !text.empty() && *end == 0 && out > 0;
    };
    if (verb == "ANSWER") {
        std::string o = upper(a);
        if (o == "CONNECT")
            set_.outcome = Outcome::Connect;
        else if (o == "BUSY")
            set_.outcome = Outcome::Busy;
        else if (o == "NOCARRIER")
            set_.outcome = Outcome::NoCarrier;
        else if (o == "NOANSWER")
            set_.outcome = Outcome::NoAnswer;
        else
            return "error answer needs connect, busy, nocarrier or noanswer";
        return "ok answer " + a;
    }
    if (verb == "RATE") {
        char* end = nullptr;
        double r = std::strtod(a.c_str(), &end);
        if (a.empty() || *end || r < 0) return "error rate needs bytes per second";
        set_.bytesPerSecond = r;
        return "ok rate " + a;
    }
    // "CUT A 100" arms a cut after A's hundredth byte, while a bare "CUT" falls through to silence
    // the line at once.
    if (verb == "CORRUPT" || (verb == "CUT" && !a.empty())) {
        int s = sideOf(a);
        long long n = 0;
        if (s < 0 || !count(b, n)) return "error " + upper(verb) + " needs A or B and a byte count";
        (verb == "CUT" ? sides_[s].cutAt : sides_[s].corruptAt) = n;
        return "ok " + std::string(verb == "CUT" ? "cut " : "corrupt ") + name(s) + " " + b;
    }
    if (verb == "CUT") {
        // An immediate cut also drops bytes already queued, unlike a cut armed by count.
        silent_ = true;
        queue_[0].clear();
        queue_[1].clear();
        event("CUT");
        return "ok cut";
    }
    // Only online or escaped sides are dropped. Both queues are cleared even when no call was
    // found.
    if (verb == "DROP") {
        bool any = false;
        for (int s = 0; s < 2; ++s) {
            if (sides_[s].state == State::Online || sides_[s].state == State::Escaped) {
                sides_[s].state = State::Idle;
                reply(s, "NO CARRIER");
                any = true;
            }
        }
        queue_[0].clear();
        queue_[1].clear();
        if (any) event("DROP");
        return any ? "ok drop" : "error no call to drop";
    }
    if (verb == "STATUS") {
        return std::string("ok A ") + stateName(static_cast<int>(sides_[0].state)) + " B " +
               stateName(static_cast<int>(sides_[1].state)) + " rate " + std::to_string(set_.bytesPerSecond);
    }
    if (verb == "QUIT") {
        quit_ = true;
        return "ok quit";
    }
    return "error unknown command " + verb;
}

}  // namespace modemsim
