/*
 * Grants a port to one opener at a time. A key is first inserted into a process-wide set under
 * gMutex, then an exclusive non-blocking flock is taken; if the flock fails, the key is removed
 * again. release() undoes both steps, and a move leaves the source empty so only one object ever
 * releases.
 */
#include "platform/PortLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <mutex>
#include <set>

namespace platform {

namespace {
std::mutex gMutex;
std::set<std::string>& inUse() {
    static std::set<std::string> s;
    return s;
}
// Returns false when the key is already in the set, so a second opener in this process fails
// before any flock is tried.
bool claim(const std::string& key) {
    std::lock_guard<std::mutex> g(gMutex);
    return inUse().insert(key).second;
}
void unclaim(const std::string& key) {
    std::lock_guard<std::mutex> g(gMutex);
    inUse().erase(key);
}
}  // namespace

PortLock::PortLock(PortLock&& o) noexcept : key_(std::move(o.key_)), lockFd_(o.lockFd_), ownsFd_(o.ownsFd_) {
    o.key_.clear();
    o.lockFd_ = -1;
    o.ownsFd_ = false;
}

PortLock& PortLock::operator=(PortLock&& o) noexcept {
    if (this != &o) {
        release();
        key_ = std::move(o.key_);
        lockFd_ = o.lockFd_;
        ownsFd_ = o.ownsFd_;
        o.key_.clear();
        o.lockFd_ = -1;
        o.ownsFd_ = false;
    }
    return *this;
}

PortLock::~PortLock() { release(); }

void PortLock::release() {
    if (key_.empty()) return;
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        // A device descriptor belongs to its port and is only unlocked here; a lock file's
        // descriptor is closed as well.
        if (ownsFd_) ::close(lockFd_);
    }
    unclaim(key_);
    key_.clear();
    lockFd_ = -1;
    ownsFd_ = false;
}

PortLock PortLock::forDevice(int fd) {
    PortLock l;
    struct stat st;
    if (::fstat(fd, &st) != 0) return l;
    // A character device is one port whatever path names it.
    std::string key = S_ISCHR(st.st_mode) ? "chr:" + std::to_string(st.st_rdev)
                                          : "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    if (!claim(key)) return l;
    // LOCK_NB makes a port held by another process fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        unclaim(key);
        return l;
    }
    l.key_ = key;
    l.lockFd_ = fd;  // closing the device releases the flock as well
    return l;
}

PortLock PortLock::forAddress(const std::string& address) {
    PortLock l;
    std::string key = "net:" + address;
    if (!claim(key)) return l;
    std::string name;
    for (char c : address) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.') ? c : '_';
    std::string path = "/tmp/truckscale-port-" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::fchmod(fd, 0666);  // every user of the workstation may lock it
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        unclaim(key);
        return l;
    }
    l.key_ = key;
    l.lockFd_ = fd;
    l.ownsFd_ = true;
    return l;
}

}  // namespace platform
