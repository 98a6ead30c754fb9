/*
 * Runs a host link session on a background thread for the link tests and collects its status
 * texts, builds per-table snapshots of a site, checks a pull's result against them, and fills a
 * host site with test data. The constructor installs the status hook before starting the thread,
 * so statuses are recorded from the host's first one. ready() and shows() only poll the shared
 * state and the status list under the mutex. The destructor sets the stop flag that FSERVER was
 * given, then joins. fillHost's row counts and marks are what the pull tests later compare through
 * snapshot and expectPulled.
 */
#include "LinkRun.h"

#include <chrono>
#include <cstdio>

#include "core/Rights.h"
#include "core/Scramble.h"
#include "store/Table.h"

namespace linktest {

using xbase::Value;

HostThread::HostThread(core::Context& cx, ports::PortFactory& ports) : session(cx, ports) {
    // Any status text, whatever it says, turns the waiting state 0 into hosting (1). A state of
    // -1, set after a failure, is never overwritten.
    session.onStatus = [this](const std::string& s) {
        std::lock_guard<std::mutex> g(mutex_);
        statuses_.push_back(s);
        if (state_ == 0) state_ = 1;
    };
    thread_ = std::thread([this] {
        // FSERVER blocks on this thread with the stop flag. A false result marks the port as not
        // opened, which ready() then reports as false.
        if (!session.FSERVER(stop_)) state_ = -1;
    });
}

HostThread::~HostThread() {
    // The flag is set before the join, so the join waits for FSERVER to return after it sees the
    // flag.
    stop_ = true;
    thread_.join();
}

bool HostThread::ready() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for at most 10 seconds. If no status arrives in that time, the state is
    // still 0 and the result is false.
    while (state_ == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return state_ == 1;
}

std::vector<std::string> HostThread::statuses() {
    std::lock_guard<std::mutex> g(mutex_);
    return statuses_;
}

bool HostThread::shows(const std::string& status, std::size_t after) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            // Starting at `after` lets a caller take statuses().size() before acting and match
            // only what came later. For example, `after` 3 ignores the first three statuses even
            // if one of them equals `status`.
            for (std::size_t i = after; i < statuses_.size(); ++i)
                if (statuses_[i] == status) return true;
        }
        // The lock is released before sleeping, so the host thread's status hook can append in the
        // meantime.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

Snapshot snapshot(core::Context& cx, std::int32_t first, std::int32_t last) {
    Snapshot s;
    for (int type = 1; type <= 9; ++type) s[type] = linesOf(cx, type, first, last);
    return s;
}

void expectPulled(const Snapshot& host, const Snapshot& before, const Snapshot& after) {
    for (int type = 1; type <= 9; ++type) {
        SCOPED_TRACE("record type " + std::to_string(type));
        // A copy of `before`: the host's lines overwrite lines with the same key and add new keys.
        // For example, `before` {A,B} with host {B',C} gives expected {A,B',C}.
        auto expected = before.at(type);
        for (const auto& [key, line] : host.at(type)) expected[key] = line;
        const auto& got = after.at(type);
        // The size check catches extra records in `after`. Records that are missing are reported
        // one by one below.
        EXPECT_EQ(got.size(), expected.size());
        for (const auto& [key, line] : expected) {
            auto it = got.find(key);
            if (it == got.end()) {
                ADD_FAILURE() << "missing: " << line;
                continue;
            }
            EXPECT_EQ(it->second, line);
        }
    }
}

void fillHost(core::Context& cx, std::int32_t d, int weighings) {
    withTable(cx, 1, [&](store::Table& t) {
        // Ten weighings on the day before, numbered 10001 to 10010, so they cannot clash with the
        // numbers used on `d`.
        for (int n = 1; n <= 10; ++n) addRow(t, weighing(d - 1, 10000 + n));
        for (int n = 1; n <= weighings; ++n) addRow(t, weighing(d, n), n == 250);
        for (int n = 1; n <= 10; ++n) addRow(t, weighing(d + 1, n));
    });
    withTable(cx, 2, [&](store::Table& t) {
        char time[16];
        for (int n = 0; n < 30; ++n) {
            // Thirty times, ten minutes apart, from 07:00:00. For example, n=5 gives 07:50:00, n=6
            // gives 08:00:00 and n=29 gives 11:50:00.
            std::snprintf(time, sizeof time, "%02d:%02d:00", 7 + n / 6, (n % 6) * 10);
            addRow(t, auditRow(d, time, "0000000001", "PRICE"));
        }
        // Two changes of the same moment.
        addRow(t, auditRow(d, "12:00:00", "0000000002", "DELETE"));
        addRow(t, auditRow(d, "12:00:00", "0000000003", "RECALL"));
        addRow(t, auditRow(d - 1, "12:00:00", "0000000004", "PRICE"));
        addRow(t, auditRow(d + 1, "12:00:00", "0000000005", "PRICE"));
    });
    // Indexed by record type, so entries 0 to 2 are unused. For example, type 3 gets 20 codes,
    // K100 to K119.
    const int counts[10] = {0, 0, 0, 20, 10, 6, 30, 5, 4, 3};
    for (int type = 3; type <= 9; ++type)
        withTable(cx, type, [&](store::Table& t) {
            for (int n = 0; n < counts[type]; ++n) addRow(t, codeRow(type, "K" + std::to_string(100 + n)));
            if (type == 3) addRow(t, codeRow(3, "CDEL"), true);  // deleted: never sent
            // Only the user table (type 8) also gets ADMIN, with every right and the password
            // stored through ENCRYPT.
            if (type == 8)
                addRow(t, {{"CODE", Value::text("ADMIN")},
                           {"NAME", Value::text("HOST SUPERVISOR")},
                           {"TRUSTEE", Value::text(core::allRights())},
                           {"PASS_W", Value::text(core::ENCRYPT("SECRET"))}});
        });
}

}  // namespace linktest
