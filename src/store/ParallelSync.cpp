/*
 * Flushes several files at once: the caller flushes the first file itself while pool threads flush
 * the others. Jobs share the caller's counter and first failure by reference under the pool mutex,
 * so the caller must wait until every job has finished before returning.
 */
#include "store/ParallelSync.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "store/OsFile.h"

namespace store {

namespace {

// A few threads that wait for flush jobs; started on first use, never stopped.
struct SyncPool {
    std::mutex mu;
    std::condition_variable work, done;
    std::deque<std::function<void()>> jobs;
    int started = 0;

    void run() {
        std::unique_lock<std::mutex> g(mu);
        for (;;) {
            work.wait(g, [&] { return !jobs.empty(); });
            auto job = std::move(jobs.front());
            jobs.pop_front();
            g.unlock();
            job();
            g.lock();
        }
    }
};

SyncPool& pool() {
    // Made once; the fork handlers keep the mutex from being copied mid-change.
    static SyncPool* p = [] {
        auto* x = new SyncPool;  // never destroyed: its threads may outlive main()
        ::pthread_atfork([] { pool().mu.lock(); }, [] { pool().mu.unlock(); },
                         [] {
                             // Queued jobs and threads do not exist in the child, so the next call
                             // starts threads anew.
                             SyncPool& me = pool();
                             me.jobs.clear();
                             me.started = 0;  // the child has none of the threads
                             me.mu.unlock();
                         });
        return x;
    }();
    return *p;
}

}  // namespace

void syncFiles(const std::vector<OsFile*>& files) {
    if (files.empty()) return;
    if (files.size() == 1) {
        files[0]->sync();
        return;
    }
    SyncPool& p = pool();
    const std::size_t others = files.size() - 1;
    std::size_t left = others;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> g(p.mu);
        // Threads stay between calls; at most one per other file and eight in all, e.g. 12 files
        // start 8 threads for 11 jobs.
        while (p.started < static_cast<int>(others) && p.started < 8) {
            std::thread([&p] { p.run(); }).detach();
            ++p.started;
        }
        for (std::size_t i = 1; i < files.size(); ++i) {
            OsFile* f = files[i];
            p.jobs.push_back([&, f] {
                std::exception_ptr e;
                try {
                    f->sync();
                } catch (...) {
                    e = std::current_exception();
                }
                std::lock_guard<std::mutex> g2(p.mu);
                if (e && !failure) failure = e;
                if (--left == 0) p.done.notify_all();
            });
        }
    }
    p.work.notify_all();
    std::exception_ptr mine;
    try {
        files[0]->sync();
    } catch (...) {
        mine = std::current_exception();
    }
    std::unique_lock<std::mutex> g(p.mu);
    // Waits even when the own flush failed: the jobs still use left and failure on this stack.
    p.done.wait(g, [&] { return left == 0; });
    // The caller's own failure is raised before any from the pool.
    if (mine) std::rethrow_exception(mine);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace store
