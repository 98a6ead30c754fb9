// A test-only stand-in for pwrite(), preloaded (LD_PRELOAD) into a program under test: it
// counts the writes to one file, the one whose path ends as WRITE_KILL_FILE says (without
// regard to case), and kills the process with SIGKILL just before the WRITE_KILL_AT-th of
// them, as a kill -9 or a power cut would at that instant. Every other write goes through.
#include <dlfcn.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

bool isWatched(int fd) {
    const char* suffix = std::getenv("WRITE_KILL_FILE");
    if (!suffix || !*suffix) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    std::size_t len = std::strlen(suffix);
    return static_cast<std::size_t>(n) >= len && ::strcasecmp(path + n - len, suffix) == 0;
}

void beforeWrite(int fd) {
    static long count = 0;
    static const long killAt = [] {
        const char* s = std::getenv("WRITE_KILL_AT");
        return s ? std::atol(s) : 0L;
    }();
    if (killAt > 0 && isWatched(fd) && ++count == killAt) ::raise(SIGKILL);
}

PwriteFn realOf(const char* name) { return reinterpret_cast<PwriteFn>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    static const PwriteFn real = realOf("pwrite");
    beforeWrite(fd);
    return real(fd, buf, n, off);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
    static const PwriteFn real = realOf("pwrite64");
    beforeWrite(fd);
    return real(fd, buf, n, off);
}
