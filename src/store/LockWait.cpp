#include "store/LockWait.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>

#include "store/StoreError.h"

namespace store {

namespace {

std::atomic<long long> limitMs{10000};

// The signal that interrupts a wait: one of the real-time signals, which nothing else in
// the program uses; its handler does nothing, it is there only so that the blocking call
// returns EINTR.
int wakeSignal() { return SIGRTMAX - 3; }

void onWake(int) {}

void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = onWake;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: the wait must return
        ::sigaction(wakeSignal(), &sa, nullptr);
    });
}

// A timer that signals this thread now and then while it waits.
class WakeTimer {
public:
    explicit WakeTimer(std::chrono::milliseconds first) {
        installWakeHandler();
        struct sigevent sev {};
        sev.sigev_notify = SIGEV_THREAD_ID;
        sev.sigev_signo = wakeSignal();
        sev._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &sev, &timer_) != 0) return;
        ok_ = true;
        // Again every 50 ms, in case a signal came just before the wait began.
        struct itimerspec its {};
        long long ms = std::max<long long>(1, first.count());
        its.it_value.tv_sec = ms / 1000;
        its.it_value.tv_nsec = (ms % 1000) * 1000000;
        its.it_interval.tv_nsec = 50 * 1000000;
        ::timer_settime(timer_, 0, &its, nullptr);
    }
    ~WakeTimer() {
        if (ok_) ::timer_delete(timer_);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

private:
    timer_t timer_{};
    bool ok_ = false;
};

}  // namespace

std::chrono::milliseconds lockWaitLimit() { return std::chrono::milliseconds(limitMs.load()); }

void setLockWaitLimit(std::chrono::milliseconds limit) { limitMs.store(limit.count()); }

xbase::Error busyError(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    xbase::Error e = tableError(xbase::EG_LOCK, EDBF_LOCKBUSY, "FILE:" + name + " BUSY !", path, 33);
    e.canRetry = true;
    return e;
}

bool waitForLock(int fd, struct flock& fl, const std::string& path, bool giveWay) {
    // Free at once (the usual case): no timer.
    for (;;) {
        if (::fcntl(fd, F_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return false;
        break;
    }
    using Clock = std::chrono::steady_clock;
    const auto limit = lockWaitLimit();
    const auto deadline = Clock::now() + limit;
    WakeTimer timer(limit);
    for (;;) {
        if (::fcntl(fd, F_SETLKW, &fl) == 0) return true;
        int err = errno;
        if (Clock::now() >= deadline) throw busyError(path);
        if (err == EINTR) continue;
        // The kernel saw a possible deadlock with another process: back off and wait on.
        if (err == EDEADLK && !giveWay) {
            ::usleep(1000);
            continue;
        }
        errno = err;
        return false;
    }
}

}  // namespace store
