#pragma once
// Exclusive use of a port: one opener per port within this process and across
// processes. Inside the process a registry of the ports in use; across processes an
// advisory lock (flock) on the device itself or, for a network port, on a lock file.
// Locks of a process that dies are released by the system.
#include <string>

namespace platform {

class PortLock {
public:
    PortLock() = default;
    PortLock(PortLock&& o) noexcept;
    PortLock& operator=(PortLock&& o) noexcept;
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    ~PortLock();

    // Locks an open device descriptor (key: its device and inode). Invalid on failure.
    static PortLock forDevice(int fd);
    // Locks a network port by its address through a lock file in the temporary folder.
    static PortLock forAddress(const std::string& address);

    bool valid() const { return !key_.empty(); }
    // Gives the port up (before its descriptor is closed).
    void release();

private:
    std::string key_;  // registry key, empty when not held
    int lockFd_ = -1;  // descriptor holding the flock (owned for lock files only)
    bool ownsFd_ = false;
};

}  // namespace platform
