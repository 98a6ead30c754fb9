#pragma once
// Two sites linked for real: the host hosting on its own thread until the test ends, the
// caller pulling on the test's thread, and the check that the caller's tables hold what
// they held before with every record of the host's range merged over it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LinkData.h"
#include "LinkSite.h"
#include "link/HostSession.h"

namespace linktest {

class HostThread {
public:
    HostThread(core::Context& cx, ports::PortFactory& ports);
    ~HostThread();
    // Waits until the host has opened its port (true) or failed to.
    bool ready();
    std::vector<std::string> statuses();
    // Waits until the host shows `status` again after the `after` first statuses; false
    // when it does not within 30 seconds.
    bool shows(const std::string& status, std::size_t after);
    datalink::HostSession session;

private:
    std::mutex mutex_;
    std::vector<std::string> statuses_;
    std::atomic<int> state_{0};  // 1 hosting, -1 could not open its port
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Every table of both sites, as record lines by key (weighings and audit records of the
// range only).
using Snapshot = std::map<int, std::map<std::string, std::string>>;
Snapshot snapshot(core::Context& cx, std::int32_t first, std::int32_t last);

// After a pull of `first`..`last` with every data set: the caller's tables are `before`
// with each of the host's records merged over it.
void expectPulled(const Snapshot& host, const Snapshot& before, const Snapshot& after);

// A host site's data: `weighings` weighings on `d` (the 250th marked deleted) and a few
// on the days around it, audit records of those days (two of them at the same moment),
// every code table, and the user ADMIN with password SECRET and every right.
void fillHost(core::Context& cx, std::int32_t d, int weighings);

}  // namespace linktest
