#pragma once
// Keeps a shared index's read lock a little beyond the operation that took it.
//
// Every navigation of a shared index takes the index read lock and re-reads the header;
// holding the lock for a millisecond or so after an operation lets the next one skip both
// (nobody can have changed the index while the lock was held), which makes walks and
// seeks on shared tables several times faster. A background thread gives the lock back
// once it has not been used for a millisecond, or after five milliseconds in all, so a
// writer elsewhere waits no longer than that, even when this process goes idle.
#include <chrono>

namespace store {

class OsFile;

namespace lease {

using TimePoint = std::chrono::steady_clock::time_point;
constexpr auto kIdle = std::chrono::microseconds(1000);
constexpr auto kMaxHold = std::chrono::microseconds(5000);
// After giving a lock back because it was held long enough, this process waits this
// long before taking it again (a reader or a writer), so that a waiting process gets its turn.
constexpr auto kCooldown = std::chrono::microseconds(150);

// Asks the background thread to watch this file's lease.
void watch(OsFile* f);
// The file is going away: stop watching it.
void forget(OsFile* f);

}  // namespace lease
}  // namespace store
