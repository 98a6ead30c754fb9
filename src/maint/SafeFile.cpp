/*
 * Implements SafeFile's write-then-rename. write() fills the .part file; commit() fsyncs it,
 * renames it over the target, then fsyncs the folder so that the rename itself lasts. The
 * destructor unlinks the .part file when commit() was not reached. copyWhole streams one file into
 * a SafeFile's .part file in 1 MiB reads and commits it.
 */
#include "maint/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace maint {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    // The folder used for the directory fsync: "a/b" gives "a", "/b" gives "/", and a bare "b"
    // gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write that returns zero bytes would loop forever, so it is reported as a full
            // disk.
            if (w == 0) errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

SafeFile::SafeFile(std::string target) : target_(std::move(target)), building_(target_ + ".part") {}

SafeFile::~SafeFile() {
    if (!committed_) ::unlink(building_.c_str());
}

bool SafeFile::write(std::string_view bytes) {
    int fd = ::open(building_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // A file written anew keeps the permissions the old one had.
    struct stat old;
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // errno is saved around close() so that the caller sees the write's error, not close's.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool SafeFile::commit() {
    int fd = ::open(building_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    errno = saved;
    if (!synced || ::rename(building_.c_str(), target_.c_str()) != 0) return false;
    // Once the rename has succeeded, the target holds the new bytes; a failed folder fsync below
    // does not turn the result into false.
    committed_ = true;
    int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool copyWhole(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    SafeFile out(to);
    int fd = ::open(out.building().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    std::vector<char> buf(1 << 20);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(fd, buf.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    int saved = errno;
    ::close(fd);
    ::close(in);
    errno = saved;
    return ok && out.commit();
}

}  // namespace maint
