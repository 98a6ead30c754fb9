#include "store/IndexLease.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "store/OsFile.h"

namespace store::lease {

namespace {

// The shortest sleep between two looks, so a lease that is due but busy is not polled.
constexpr auto kMinPause = std::chrono::microseconds(100);

struct Releaser {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<OsFile*> files;
    bool started = false;

    void run() {
        std::unique_lock<std::mutex> g(mu);
        for (;;) {
            if (files.empty()) {
                cv.wait(g);
                continue;
            }
            // Each file says when its lease falls due; sleep until the first of them
            // (a lease in use moves its moment on, and is looked at again then).
            auto now = std::chrono::steady_clock::now();
            TimePoint next = TimePoint::max();
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](OsFile* f) {
                                           TimePoint t = f->releaseLeaseIfDue(now);
                                           if (t == TimePoint::max()) return true;
                                           next = std::min(next, t);
                                           return false;
                                       }),
                        files.end());
            if (files.empty()) continue;
            cv.wait_until(g, std::max(next, now + kMinPause));
        }
    }
};

Releaser& releaser() {
    static Releaser* r = [] {
        auto* x = new Releaser;  // never destroyed: the thread may outlive main()
        // Fork with the mutex held so the child gets it in a known state; the child has
        // no releaser thread and starts its own when it needs one.
        ::pthread_atfork([] { releaser().mu.lock(); }, [] { releaser().mu.unlock(); },
                         [] {
                             Releaser& me = releaser();
                             me.files.clear();
                             me.started = false;
                             me.mu.unlock();
                         });
        return x;
    }();
    return *r;
}

}  // namespace

void watch(OsFile* f) {
    Releaser& r = releaser();
    std::lock_guard<std::mutex> g(r.mu);
    if (std::find(r.files.begin(), r.files.end(), f) == r.files.end()) r.files.push_back(f);
    if (!r.started) {
        r.started = true;
        std::thread([&r] { r.run(); }).detach();
    }
    r.cv.notify_one();
}

void forget(OsFile* f) {
    Releaser& r = releaser();
    std::lock_guard<std::mutex> g(r.mu);
    r.files.erase(std::remove(r.files.begin(), r.files.end(), f), r.files.end());
}

}  // namespace store::lease
