#include "store/LockCheck.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace store {

namespace {

// Beyond every lock of the tables (records and indexes from 1,000,000,000, the share byte
// at 0x7FFFFFFF) and one byte per process, so that stations starting at once do not meet.
off_t offsetFor(pid_t pid) { return static_cast<off_t>(0x80000000LL) + (pid % 1000000); }

bool readByte(int fd, char& c, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    return ::read(fd, &c, 1) == 1;
}

}  // namespace

bool fcntlChildLock(int fd, off_t offset) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

std::optional<std::string> byteRangeLockProblem(const std::string& folder, const ChildLocker& childLock) {
    std::string path = folder.empty() ? std::string(".") : folder;
    if (path.back() != '/') path += '/';
    path += kLockCheckFile;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    int up[2] = {-1, -1}, down[2] = {-1, -1};  // child to parent, parent to child
    auto closeAll = [&] {
        for (int f : {fd, up[0], up[1], down[0], down[1]})
            if (f >= 0) ::close(f);
    };
    const off_t offset = offsetFor(::getpid());
    const pid_t child = ::pipe2(up, O_CLOEXEC) == 0 && ::pipe2(down, O_CLOEXEC) == 0 ? ::fork() : -1;
    if (child < 0) {
        closeAll();
        return std::nullopt;
    }
    if (child == 0) {
        // The child's own descriptor: its locks are its own, not the parent's.
        const int own = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        char said = 'E';
        if (own >= 0) {
            if (childLock(own, offset))
                said = 'L';
            else if (errno == EAGAIN || errno == EACCES)
                said = 'B';  // someone else holds that byte: locks are seen
        }
        if (::write(up[1], &said, 1) != 1) ::_exit(1);
        char go;
        (void)!::read(down[0], &go, 1);  // holds the lock until the parent has looked
        ::_exit(0);
    }
    char said = 0;
    const bool heard = readByte(up[0], said, 10000);
    std::optional<std::string> problem;
    if (!heard) {
        ::kill(child, SIGKILL);
        problem = "a process started to test the locks did not answer";
    } else if (said == 'E') {
        problem = "a byte-range lock cannot be taken on " + path;
    } else if (said == 'L') {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = 1;
        if (::fcntl(fd, F_GETLK, &fl) != 0)
            problem = std::string("a byte-range lock cannot be looked at: ") + std::strerror(errno);
        else if (fl.l_type == F_UNLCK)
            problem = "a byte-range lock taken by another process on " + path + " is not seen";
    }
    char go = 'x';
    (void)!::write(down[1], &go, 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    closeAll();
    return problem;
}

}  // namespace store
