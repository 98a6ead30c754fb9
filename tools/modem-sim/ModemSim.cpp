/*
 * Drives a ModemPair from two real pseudo-terminals. open() makes a wake-up eventfd and two raw
 * masters; run() then loops, polling them, feeding each read into the pair's input under the
 * mutex, and writing out the pair's replies and events through pump(). command() may run on
 * another thread: it applies the command under the same mutex and writes the eventfd, so a blocked
 * poll returns and the loop works out its timeout again. An end whose program has closed its
 * device is left out of the main poll and looked at every kClosedPollMs until it is opened again.
 */
#include "ModemSim.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace modemsim {

namespace {
// While a side's device is closed, how often to look whether it has been opened again
// (a closed pseudo-terminal reads as hung up, so it cannot wait in poll).
constexpr int kClosedPollMs = 20;
// Longest any poll may wait, so that the stop flag and a quit command are seen at least this often
// even when nothing is pending.
constexpr int kIdlePollMs = 200;
}  // namespace

// Seconds on steady_clock; its origin is arbitrary, so only differences between these values mean
// anything.
double ModemSim::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ModemSim::ModemSim(Settings s) : pair_(s) {
    // The lambda reads this->onDeliver at every byte, so a callback set on ModemSim after
    // construction still takes effect.
    pair_.onDeliver = [this](int from, char byte, double at) {
        if (onDeliver) onDeliver(from, byte, at);
    };
}

ModemSim::~ModemSim() {
    for (End& e : sides_)
        if (e.master >= 0) ::close(e.master);
    if (wake_ >= 0) ::close(wake_);
}

// On a failure it returns at once; descriptors opened so far stay in their members and the
// destructor closes them.
bool ModemSim::open() {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        error_ = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    for (End& e : sides_) {
        e.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        // grantpt and unlockpt must both succeed before a program can open the slave device at
        // e.path.
        if (e.master < 0 || ::grantpt(e.master) != 0 || ::unlockpt(e.master) != 0) {
            error_ = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        // ptsname returns a static buffer, so the path is copied into the string at once.
        e.path = ::ptsname(e.master);
        // Raw from the start: a terminal in its default mode would echo what the modem
        // sends back to the modem before the program sets it up.
        termios t{};
        ::tcgetattr(e.master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(e.master, TCSANOW, &t);
    }
    return true;
}

std::string ModemSim::command(std::string_view line) {
    std::string ack;
    {
        std::lock_guard<std::mutex> g(mutex_);
        ack = pair_.command(line, now());
    }
    // Adds 1 to the eventfd counter so that run() wakes and re-reads nextEvent(), which the
    // command may have changed; the result of write is deliberately ignored.
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    return ack;
}

// Loops until every byte is written, retrying on EINTR; on EAGAIN it waits up to 100 ms for room
// each time. A timeout or any other error drops the rest of the bytes without telling anyone.
void ModemSim::writeTo(int side, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(sides_[side].master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // The program does not read: wait a little for room, as a modem's buffer would.
            pollfd p{sides_[side].master, POLLOUT, 0};
            if (::poll(&p, 1, 100) != 1) break;
        } else {
            break;
        }
    }
}

// Takes the output and events under the lock, but writes them and calls onEvent after releasing
// it, so a slow program or callback never holds up command() on another thread.
void ModemSim::pump(double t) {
    std::vector<std::string> events;
    std::string out[2];
    {
        std::lock_guard<std::mutex> g(mutex_);
        pair_.tick(t);
        out[0] = pair_.takeOutput(0);
        out[1] = pair_.takeOutput(1);
        events = pair_.takeEvents();
    }
    for (int s = 0; s < 2; ++s)
        if (!out[s].empty()) writeTo(s, out[s]);
    if (onEvent)
        for (const std::string& e : events) onEvent(e);
}

void ModemSim::run(const std::atomic<bool>& stop) {
    char buf[4096];
    while (!stop.load()) {
        pump(now());
        double next;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (pair_.quitRequested()) break;
            next = pair_.nextEvent();
        }
        // Example: an event 12.3 ms away gives ceil(12.3) = 13 ms; an overdue one gives 0; one
        // more than 200 ms away is capped at kIdlePollMs.
        int timeout = kIdlePollMs;
        if (std::isfinite(next))
            timeout = std::clamp(static_cast<int>(std::ceil((next - now()) * 1000)), 0, kIdlePollMs);
        if (sides_[0].closed || sides_[1].closed) timeout = std::min(timeout, kClosedPollMs);

        pollfd fds[3];
        int side[3];
        int n = 0;
        // The eventfd always takes the first slot and is marked with side -1.
        fds[n] = {wake_, POLLIN, 0};
        side[n++] = -1;
        for (int s = 0; s < 2; ++s) {
            if (sides_[s].closed) continue;
            fds[n] = {sides_[s].master, POLLIN, 0};
            side[n++] = s;
        }
        int r = ::poll(fds, static_cast<nfds_t>(n), timeout);
        // On EINTR, r is negative, so the loop below examines nothing and the outer loop simply
        // starts over.
        if (r < 0 && errno != EINTR) break;
        for (int i = 0; r > 0 && i < n; ++i) {
            if (!fds[i].revents) continue;
            if (side[i] < 0) {
                std::uint64_t v;
                (void)!::read(wake_, &v, sizeof v);
                continue;
            }
            const int s = side[i];
            if (fds[i].revents & POLLIN) {
                ssize_t got = ::read(sides_[s].master, buf, sizeof buf);
                if (got > 0) {
                    std::lock_guard<std::mutex> g(mutex_);
                    pair_.input(s, std::string_view(buf, static_cast<std::size_t>(got)), now());
                    // When data was read, the hang-up check is skipped for this round; a POLLHUP
                    // that came with data is handled on a later pass.
                    continue;
                }
            }
            // Reached when there was no POLLIN, or when the read returned 0 or failed.
            if (fds[i].revents & (POLLHUP | POLLERR)) {
                // The program closed its port: its modem hangs up.
                sides_[s].closed = true;
                std::lock_guard<std::mutex> g(mutex_);
                pair_.closed(s, now());
            }
        }
        for (int s = 0; s < 2; ++s) {
            if (!sides_[s].closed) continue;
            // A zero-timeout poll: once POLLHUP is gone, a program has opened the slave again and
            // the side rejoins the main poll.
            pollfd p{sides_[s].master, POLLIN, 0};
            if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) sides_[s].closed = false;
        }
    }
}

}  // namespace modemsim
