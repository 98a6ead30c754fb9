#pragma once
// Waiting for a byte-range lock that another process holds, for a bounded time.
//
// The table driver waits for some locks without being asked to (the append lock, the
// index read and write locks): normally only for the moment another station writes. A
// station that froze while holding one (stopped, hung on a dead network share) would stall
// every other station for ever; instead the wait ends after the limit with the busy error,
// which the error handler shows with Retry. The wait itself stays the kernel's blocking
// wait, so a lock is handed over in turn the moment it is released; a timer interrupts it
// at the limit.
#include <fcntl.h>

#include <chrono>
#include <string>

#include "xbase/Error.h"

namespace store {

// How long a lock wait lasts at most (10 seconds unless set).
std::chrono::milliseconds lockWaitLimit();
void setLockWaitLimit(std::chrono::milliseconds limit);

// Takes the lock described by `fl` on `fd`, waiting up to the limit. Returns false when
// the kernel refuses it for another reason than another holder (errno tells), and, with
// `giveWay`, when it reports that waiting would deadlock (EDEADLK: the caller lets go of
// what it holds); otherwise it backs off and waits on. Throws the busy error naming
// `path` when the limit passes.
bool waitForLock(int fd, struct flock& fl, const std::string& path, bool giveWay = false);

// "FILE:<NAME> BUSY !": a lock held elsewhere for longer than the limit (DOS error 33,
// may be retried).
xbase::Error busyError(const std::string& path);

}  // namespace store
