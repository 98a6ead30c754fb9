#include "store/OsFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "ports/WholeFile.h"
#include "store/FaultHook.h"
#include "store/FileInUse.h"
#include "store/FileSystemKind.h"
#include "store/IndexLease.h"
#include "store/LockWait.h"
#include "store/RecordCache.h"
#include "store/StoreError.h"

namespace store {

namespace {

constexpr std::uint64_t kIndexLockOffset = 1000000000ULL;
constexpr off_t kShareByte = 0x7FFFFFFF;

// The process's open files by device and inode.
struct Registry {
    std::mutex mu;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<OsFile>> files;
};
Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: files may close during exit
    return *r;
}

int dosCode(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return 2;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case EAGAIN:
        case EDEADLK: return 33;
        case ENOSPC: return 39;
        default: return 31;  // general failure
    }
}

// The share-mode byte: read lock for shared or read-only opens, write lock for exclusive.
bool lockShareByte(int fd, bool exclusive) {
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

// The share mode of an open, decided here alone: an flock (exclusive or shared) on a local
// disk, then the share byte (a write lock when `writeByte`); on a network file system the
// share byte alone (see FileSystemKind.h). False when another process holds the file in a
// conflicting mode (a new descriptor is then closed, which lets go of what was taken).
bool takeShareMode(int fd, bool useFlock, bool exclusive, bool writeByte) {
    if (useFlock && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return false;
    return lockShareByte(fd, writeByte);
}

// Whether any process holds the file of `fd` in some share mode (the file opened here
// read-only, for a look).
bool heldByAnyone(int fd, bool useFlock) {
    if (useFlock) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
        ::flock(fd, LOCK_UN);
        return false;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

}  // namespace

std::shared_ptr<OsFile> OsFile::open(const std::string& path, OpenMode mode, int subCode) {
    auto fail = [&](int os) { return tableError(xbase::EG_OPEN, subCode, "Open error", path, os); };
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.mu);
    // A file replaced by rename (a pack, a rebuild, a deletion done beside it) between
    // our open and our share mode would leave us on the old file: tried again then.
    for (int attempt = 1;; ++attempt) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) throw fail(dosCode(errno));
        if (!S_ISREG(st.st_mode)) throw fail(5);

        auto key = std::make_pair(st.st_dev, st.st_ino);
        auto it = reg.files.find(key);
        if (it != reg.files.end()) {
            if (auto existing = it->second.lock()) {
                // Already open in this process: allowed only when both opens are shared, and
                // a read-write open cannot use a read-only descriptor.
                if (!existing->shared_ || !mode.shared || (existing->readOnly_ && !mode.readOnly)) throw fail(32);
                return existing;
            }
            reg.files.erase(it);
        }

        int fd = ::open(path.c_str(), (mode.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fd < 0) throw fail(dosCode(errno));
        bool exclusive = !mode.shared;
        const bool useFlock = fileSystemOf(fd, path) == FileSystemKind::Local;
        if (!takeShareMode(fd, useFlock, exclusive, exclusive && !mode.readOnly)) {
            ::close(fd);
            throw fail(32);
        }
        struct stat held, now;
        const bool same = ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
                          held.st_ino == now.st_ino && held.st_ino == st.st_ino && held.st_dev == st.st_dev;
        if (!same) {
            ::close(fd);
            if (attempt < 20) continue;
            throw fail(32);  // replaced over and over: as if in use
        }
        std::shared_ptr<OsFile> f(new OsFile);
        f->flock_ = useFlock;
        f->path_ = path;
        f->fd_ = fd;
        f->dev_ = st.st_dev;
        f->ino_ = st.st_ino;
        f->shared_ = mode.shared;
        f->readOnly_ = mode.readOnly;
        reg.files[key] = f;
        return f;
    }
}

std::shared_ptr<OsFile> OsFile::create(const std::string& path, int subCode, bool shared, bool truncate) {
    auto fail = [&](int os) { return tableError(xbase::EG_CREATE, subCode, "Create error", path, os); };
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.mu);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        auto it = reg.files.find(std::make_pair(st.st_dev, st.st_ino));
        if (it != reg.files.end() && !it->second.expired()) {
            auto existing = it->second.lock();
            if (!shared || !existing->shared_) throw fail(5);
            return existing;
        }
    }
    // Opened without O_TRUNC: the file is emptied only once it is held.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw fail(dosCode(errno));
    return adopt(fd, path, subCode, shared, truncate);
}

std::shared_ptr<OsFile> OsFile::adopt(int fd, const std::string& path, int subCode, bool shared, bool truncate) {
    auto fail = [&](int os) { return tableError(xbase::EG_CREATE, subCode, "Create error", path, os); };
    Registry& reg = registry();
    struct stat st;
    const bool useFlock = fileSystemOf(fd, path) == FileSystemKind::Local;
    if (!takeShareMode(fd, useFlock, !shared, !shared)) {
        ::close(fd);
        throw fail(5);
    }
    if (truncate && !shared && ::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        throw fail(dosCode(e));
    }
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        throw fail(dosCode(e));
    }
    std::shared_ptr<OsFile> f(new OsFile);
    f->path_ = path;
    f->fd_ = fd;
    f->dev_ = st.st_dev;
    f->ino_ = st.st_ino;
    f->shared_ = shared;
    f->flock_ = useFlock;
    f->readOnly_ = false;
    reg.files[std::make_pair(st.st_dev, st.st_ino)] = f;
    return f;
}

void OsFile::removeLeftSideFiles(const std::string& path, const char* suffix) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    const std::size_t tail = std::strlen(suffix);
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::size_t n = std::strlen(e->d_name);
            if (n < prefix.size() + tail || std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0 ||
                std::strcmp(e->d_name + n - tail, suffix) != 0)
                continue;
            std::string left = folder + "/" + e->d_name;
            // Only a regular file is looked into: a symlink is not followed, a FIFO not
            // waited on.
            int fd = ::open(left.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st;
            const bool useFlock = fileSystemOf(fd, left) == FileSystemKind::Local;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !heldByAnyone(fd, useFlock))
                ::unlink(left.c_str());  // nobody builds it
            ::close(fd);
        }
        ::closedir(d);
    }
}

std::shared_ptr<OsFile> OsFile::createSide(const std::string& path, const char* suffix, int subCode) {
    std::string side;
    int fd = ports::createSideFile(path, suffix, O_RDWR, side);
    if (fd < 0) throw tableError(xbase::EG_CREATE, subCode, "Create error", path, dosCode(errno));
    std::lock_guard<std::mutex> g(registry().mu);
    return adopt(fd, side, subCode, false, false);
}

std::shared_ptr<OsFile> OsFile::createBeside(const std::string& path, int subCode) {
    removeLeftSideFiles(path, ".new");
    return createSide(path, ".new", subCode);
}

bool fileInUse(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    {
        // Open here: a second descriptor closed again would drop this process's locks.
        Registry& reg = registry();
        std::lock_guard<std::mutex> g(reg.mu);
        auto it = reg.files.find(std::make_pair(st.st_dev, st.st_ino));
        if (it != reg.files.end() && !it->second.expired()) return true;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = heldByAnyone(fd, fileSystemOf(fd, path) == FileSystemKind::Local);
    ::close(fd);
    return held;
}

void OsFile::share() {
    if (shared_) return;
    if (!takeShareMode(fd_, flock_, false, false))
        throw tableError(xbase::EG_OPEN, EDBF_OPEN_INDEX, "Open error", path_, 32);
    shared_ = true;
}

OsFile::~OsFile() {
    lease::forget(this);
    if (fd_ >= 0) {
        Registry& reg = registry();
        std::lock_guard<std::mutex> g(reg.mu);
        auto it = reg.files.find(std::make_pair(dev_, ino_));
        if (it != reg.files.end() && it->second.expired()) reg.files.erase(it);
        ::close(fd_);  // drops the flock and every fcntl lock of this file
    }
}

std::shared_ptr<OsFile> OsFile::find(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return nullptr;
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.mu);
    auto it = reg.files.find(std::make_pair(st.st_dev, st.st_ino));
    return it == reg.files.end() ? nullptr : it->second.lock();
}

void OsFile::dropRecordCache() {
    if (records_) records_->clear();
}

RecordCache& OsFile::recordCache(std::uint32_t headerLen, std::uint32_t recordLen) {
    if (!records_) records_ = std::make_unique<RecordCache>(*this, headerLen, recordLen, !shared_);
    return *records_;
}

std::size_t OsFile::readAt(std::uint64_t off, void* buf, std::size_t n) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw tableError(xbase::EG_READ, EDBF_READ, "Read error", path_, dosCode(errno));
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void OsFile::writeAt(std::uint64_t off, const void* buf, std::size_t n) {
    if (readOnly_) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path_);
    unsynced_.store(true, std::memory_order_relaxed);
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    if (fault::armed) {
        std::uint64_t end = size();
        std::size_t room = end <= off ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(end - off, n));
        std::size_t allowed = fault::beforeWrite(n, room);
        if (allowed < n) {
            if (allowed > 0 && ::pwrite(fd_, p, allowed, static_cast<off_t>(off)) < 0) allowed = 0;
            throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error", path_, dosCode(ENOSPC));
        }
        fault::changing(fd_);
    }
    while (done < n) {
        ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error", path_, dosCode(errno));
        }
        done += static_cast<std::size_t>(r);
    }
}

void OsFile::writeNote(std::uint64_t off, const void* buf, std::size_t n) {
    if (readOnly_) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path_);
    unsynced_.store(true, std::memory_order_relaxed);
    if (fault::armed) fault::changing(fd_);
    const auto* p = static_cast<const char*>(buf);
    for (std::size_t done = 0; done < n;) {
        ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error", path_, dosCode(errno));
        }
        done += static_cast<std::size_t>(r);
    }
}

std::uint64_t OsFile::size() const {
    // The end offset rather than fstat(): asking for the file's times makes the kernel
    // give the next write a fine-grained time stamp, which costs a journalled inode
    // update on every append. Reads and writes give their offsets, so the descriptor's
    // position is of no use to anyone.
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) throw tableError(xbase::EG_READ, EDBF_READ, "Read error", path_, dosCode(errno));
    return static_cast<std::uint64_t>(end);
}

void OsFile::truncate(std::uint64_t size) {
    if (fault::armed) {
        fault::beforeWrite(0, 0);
        fault::changing(fd_);
    }
    if (records_) records_->unmap();  // a page past the new end must not be read
    unsynced_.store(true, std::memory_order_relaxed);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error", path_, dosCode(errno));
}

void* OsFile::map(std::size_t bytes, bool writable, std::uint64_t offset) {
    if (fault::armed && writable) fault::changing(fd_);
    void* m =
        ::mmap(nullptr, bytes, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd_, static_cast<off_t>(offset));
    return m == MAP_FAILED ? nullptr : m;
}

void OsFile::sync() {
    if (readOnly_ || !unsynced_.exchange(false)) return;
    if (fault::armed) fault::beforeFlush();
    if (::fdatasync(fd_) != 0 && errno != EINVAL) {
        int e = errno;
        unsynced_.store(true);
        throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Write error", path_, dosCode(e));
    }
    if (fault::armed) fault::flushed(fd_);
}

void OsFile::syncFolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool OsFile::osLock(std::uint64_t off, std::uint64_t len, short type, bool wait) {
    // Read-only descriptors cannot take write locks; they take read locks instead.
    if (readOnly_ && type == F_WRLCK) type = F_RDLCK;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    if (wait && type != F_UNLCK) return waitForLock(fd_, fl, path_);
    for (;;) {
        if (::fcntl(fd_, F_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

bool OsFile::lock(std::uint64_t off, std::uint64_t len, LockKind kind, bool wait) {
    std::lock_guard<std::mutex> g(mu_);
    for (const Range& r : held_)
        if (off < r.off + r.len && r.off < off + len) return false;
    if (shared_ && !osLock(off, len, kind == LockKind::Write ? F_WRLCK : F_RDLCK, wait)) return false;
    held_.push_back({off, len});
    return true;
}

bool OsFile::holds(std::uint64_t off, std::uint64_t len) {
    std::lock_guard<std::mutex> g(mu_);
    for (const Range& r : held_)
        if (r.off == off && r.len == len) return true;
    return false;
}

pid_t OsFile::lockHolder(std::uint64_t off, std::uint64_t len) const {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    if (::fcntl(fd_, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
    return fl.l_pid;
}

void OsFile::unlock(std::uint64_t off, std::uint64_t len) {
    std::lock_guard<std::mutex> g(mu_);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->off == off && it->len == len) {
            held_.erase(it);
            if (shared_) osLock(off, len, F_UNLCK, false);
            return;
        }
    }
}

namespace {
// After giving the index lock back so that a waiting process gets in, wait the cooldown
// out before taking it again. Yielding rather than sleeping: a sleep this short costs the
// timer's slack and a wake-up, several times the cooldown itself.
void waitOutCooldown(std::chrono::steady_clock::time_point forcedAt) {
    while (std::chrono::steady_clock::now() - forcedAt < lease::kCooldown) ::sched_yield();
}
}  // namespace

std::uint64_t OsFile::lockIndexRead() {
    if (!shared_) return 0;
    std::unique_lock<std::mutex> g(mu_);
    ++indexReaders_;
    if (lease_ || indexWriter_) return holdNo_;
    // Just gave the lock back for a waiting writer: let it through first.
    auto now = std::chrono::steady_clock::now();
    if (now - forcedAt_ < lease::kCooldown) {
        auto forcedAt = forcedAt_;
        g.unlock();
        waitOutCooldown(forcedAt);
        g.lock();
        if (lease_ || indexWriter_) return holdNo_;
    }
    // Waiting for a writer elsewhere without holding the mutex, so the lease thread
    // can still give back this process's other leases meanwhile.
    g.unlock();
    try {
        if (!osLock(kIndexLockOffset, 1, F_RDLCK, true))
            throw tableError(xbase::EG_LOCK, EDBF_LOCKBUSY, "Lock error", path_, dosCode(errno));
    } catch (...) {
        g.lock();
        --indexReaders_;
        throw;
    }
    g.lock();
    ++holdNo_;
    leaseSince_ = std::chrono::steady_clock::now();
    return beginLease(g, false);
}

void OsFile::unlockIndexRead() {
    if (!shared_) return;
    std::lock_guard<std::mutex> g(mu_);
    if (indexReaders_ > 0) --indexReaders_;
    lastUse_ = std::chrono::steady_clock::now();
    noteUse();
}

void OsFile::noteUse() {
    auto due = std::min(lastUse_ + lease::kIdle, leaseSince_ + lease::kMaxHold);
    leaseDue_.store(due.time_since_epoch().count(), std::memory_order_relaxed);
}

lease::TimePoint OsFile::releaseLeaseIfDue(lease::TimePoint now) {
    // Not due yet: answered without the mutex, so the thread never holds up an index
    // operation that is using the lease.
    lease::TimePoint due{lease::TimePoint::duration(leaseDue_.load(std::memory_order_relaxed))};
    if (now < due) return due;
    std::unique_lock<std::mutex> g(mu_, std::try_to_lock);
    if (!g.owns_lock()) return now + lease::kIdle / 4;  // busy: look again soon
    if (lease_ && indexReaders_ == 0 && !indexWriter_) {
        bool idle = now - lastUse_ >= lease::kIdle;
        bool long_ = now - leaseSince_ >= lease::kMaxHold;
        if (!idle && !long_) return std::min(lastUse_ + lease::kIdle, leaseSince_ + lease::kMaxHold);
        osLock(kIndexLockOffset, 1, F_UNLCK, false);
        lease_ = false;
        leaseWrite_ = false;
        if (!idle) forcedAt_ = now;
    }
    // In use: the lease is taken up again when the operation ends, so the file stays
    // watched (unwatching it here would have the operation ask for a watch again).
    if (lease_ || indexWriter_ || indexReaders_ > 0) return now + lease::kIdle;
    watched_ = false;
    return lease::TimePoint::max();
}

std::uint64_t OsFile::lockIndexWrite() {
    if (!shared_) {
        indexWriter_ = true;
        return 0;
    }
    std::unique_lock<std::mutex> g(mu_);
    if (lease_ && leaseWrite_) {
        indexWriter_ = true;
        lease_ = false;
        return holdNo_;
    }
    if (lease_) {
        // Upgrade in place: the index cannot change between the read and the write lock.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(kIndexLockOffset);
        fl.l_len = 1;
        indexWriter_ = true;  // keeps the lease thread away while this waits
        g.unlock();
        bool got;
        try {
            got = waitForLock(fd_, fl, path_, true);
        } catch (...) {
            // Still waiting at the limit: the read lease goes too, as if never taken.
            g.lock();
            osLock(kIndexLockOffset, 1, F_UNLCK, false);
            lease_ = false;
            leaseWrite_ = false;
            indexWriter_ = false;
            throw;
        }
        int rc = got ? 0 : -1;
        g.lock();
        if (rc == 0) {
            lease_ = false;
            leaseWrite_ = false;
            ++writeHolds_;
            return holdNo_;
        }
        // Another process is upgrading too: give way and wait afresh.
        osLock(kIndexLockOffset, 1, F_UNLCK, false);
        lease_ = false;
        indexWriter_ = false;
    }
    // Just gave the lock back for a waiting process: let it through first.
    auto forcedAt = forcedAt_;
    g.unlock();
    waitOutCooldown(forcedAt);
    if (!osLock(kIndexLockOffset, 1, F_WRLCK, true))
        throw tableError(xbase::EG_LOCK, EDBF_LOCKBUSY, "Lock error", path_, dosCode(errno));
    g.lock();
    indexWriter_ = true;
    ++writeHolds_;
    leaseSince_ = std::chrono::steady_clock::now();  // the hold is counted from here
    return ++holdNo_;
}

bool OsFile::indexVersionRaised() {
    std::lock_guard<std::mutex> g(mu_);
    return raisedIn_ == writeHolds_;
}

void OsFile::noteIndexVersionRaised() {
    std::lock_guard<std::mutex> g(mu_);
    raisedIn_ = writeHolds_;
}

std::uint64_t OsFile::unlockIndexWrite() {
    std::unique_lock<std::mutex> g(mu_);
    if (!indexWriter_) return holdNo_;
    indexWriter_ = false;
    // A new hold number: other indexes of this process on this file must look at the
    // header again, since this one may have changed it.
    ++holdNo_;
    if (!shared_) return holdNo_;
    // Keep the write lock a moment as a lease: the next update or read of this process
    // needs no lock call, and nobody else can change the index meanwhile.
    return beginLease(g, true);
}

std::uint64_t OsFile::beginLease(std::unique_lock<std::mutex>& g, bool write) {
    const auto now = std::chrono::steady_clock::now();
    if (now - leaseSince_ >= lease::kMaxHold) {
        // Held its longest already (a save waits for the disk under it): given back now,
        // since the lease thread seldom finds a busy writer's lock unused.
        osLock(kIndexLockOffset, 1, F_UNLCK, false);
        lease_ = false;
        leaseWrite_ = false;
        forcedAt_ = now;
        std::uint64_t hold = holdNo_;
        g.unlock();
        return hold;
    }
    lease_ = true;
    leaseWrite_ = write;
    // The longest hold counts from when the OS lock was taken, not from each use of it:
    // a writer that never pauses must still give it back in turn.
    lastUse_ = std::chrono::steady_clock::now();
    noteUse();
    bool tell = !watched_;
    watched_ = true;
    std::uint64_t hold = holdNo_;
    g.unlock();
    if (tell) lease::watch(this);
    return hold;
}

}  // namespace store
