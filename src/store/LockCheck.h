#pragma once
// The start-up check that a data folder keeps byte-range locks between processes.
//
// Every record, append and index lock of the tables is an fcntl byte-range lock; a share
// that does not pass them on (an SMB mount with "nobrl", an NFS mount with "nolock" or
// without a lock service) lets two stations write the same record or index page at once
// and corrupts the tables without a word. So before a site is opened, a child process
// takes a write lock on one byte of a small file in the data folder, and this process
// must see it.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace store {

// The file in the data folder the check locks a byte of (made when missing, then kept).
inline constexpr const char* kLockCheckFile = "LOCKCHK.DAT";

// How the child takes its lock: fcntl(F_SETLK) of a write lock on one byte at `offset` of
// `fd`, true when taken. Run in a forked child: async-signal-safe calls only. (A test
// gives one that only says it locked: a share that drops locks.)
using ChildLocker = std::function<bool(int fd, off_t offset)>;
bool fcntlChildLock(int fd, off_t offset);

// Nothing when the folder keeps byte-range locks (or when the check cannot be made
// there: no file can be made in the folder, so nothing of the site can be written
// either); otherwise what is wrong, in words.
std::optional<std::string> byteRangeLockProblem(const std::string& folder,
                                                const ChildLocker& childLock = fcntlChildLock);

}  // namespace store
