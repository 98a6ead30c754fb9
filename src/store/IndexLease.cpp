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
            cv.wait_for(g, std::chrono::microseconds(500));
            auto now = std::chrono::steady_clock::now();
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](OsFile* f) { return f->releaseLeaseIfDue(now); }),
                        files.end());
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
