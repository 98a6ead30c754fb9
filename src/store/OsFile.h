#pragma once
// One open table or index file of this process, shared by every work area that opens it.
//
// The process keeps one descriptor per file (device and inode) with a use count, as the
// reference runtime does: closing a second descriptor of a file would silently drop every
// byte-range lock the process holds on it. Share modes are emulated with flock() (shared
// or exclusive, never waiting) plus a one-byte fcntl lock at 0x7FFFFFFF, so that other
// processes of ours and of that runtime see each other's exclusive opens; on a network
// file system by that byte alone (FileSystemKind.h). Byte-range locks
// are fcntl locks; inside the process a second lock overlapping one already held is
// refused (not merged, as POSIX would), and OS calls are made only for files opened shared.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/IndexLease.h"

namespace store {

class RecordCache;

enum class LockKind { Read, Write };

struct OpenMode {
    bool shared = true;
    bool readOnly = false;
};

class OsFile {
public:
    // Opens `path` (already resolved). Throws EG_OPEN with subcode `subCode` and osCode 2
    // (not found), 5 (access denied) or 32 (sharing violation: another process holds it in
    // a conflicting mode, or this process has it open and either open is exclusive).
    static std::shared_ptr<OsFile> open(const std::string& path, OpenMode mode, int subCode);

    // Creates `path`, or empties an existing file, once it is held exclusively (shared when
    // `shared`, for an index built on a shared table: the caller then truncates under the
    // index write lock). Throws EG_CREATE with osCode 5 when the file cannot be held.
    static std::shared_ptr<OsFile> create(const std::string& path, int subCode, bool shared = false,
                                          bool truncate = true);
    // A new file beside `path`, held exclusively, for a file built whole before it takes
    // that name: `path` + "." + a random part + ".new", made new and exclusive, so that a
    // symlink or a FIFO planted under a name is never written through. Files of that kind
    // that nobody holds, left by builds cut short, are removed first.
    static std::shared_ptr<OsFile> createBeside(const std::string& path, int subCode);
    // The same under `path` + "." + a random part + `suffix`, nothing removed first.
    static std::shared_ptr<OsFile> createSide(const std::string& path, const char* suffix, int subCode);
    // Removes the regular files named `path` + "." + anything + `suffix` that nobody holds
    // (side files of builds cut short); other kinds of file under such names are left.
    static void removeLeftSideFiles(const std::string& path, const char* suffix);
    // The file was given another name (rename, link).
    void renamed(const std::string& path) { path_ = path; }
    // A file held exclusively, now to be used shared (once it took its name).
    void share();

    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    ~OsFile();

    const std::string& path() const { return path_; }
    dev_t dev() const { return dev_; }
    ino_t ino() const { return ino_; }
    bool shared() const { return shared_; }
    bool readOnly() const { return readOnly_; }
    // On a local disk (not a network file system).
    bool local() const { return flock_; }

    // Reads up to n bytes at off; returns how many were read (fewer only at end of file).
    std::size_t readAt(std::uint64_t off, void* buf, std::size_t n) const;
    // Writes all n bytes at off. Throws EG_WRITE.
    void writeAt(std::uint64_t off, const void* buf, std::size_t n);
    // The same for a save journal's note, over bytes the file already has: the fault hook
    // does not count it (its kills and full disks cut the table and index writes), but a
    // power cut holds it back like any other.
    void writeNote(std::uint64_t off, const void* buf, std::size_t n);
    std::uint64_t size() const;
    void truncate(std::uint64_t size);
    // Flushes to the disk (fdatasync) what this process wrote to the file since its last
    // flush; nothing to do (no system call) when it wrote nothing.
    void sync();
    // The file was written other than through writeAt (through a mapping, or another
    // descriptor): the next sync() flushes it.
    void noteWritten() { unsynced_.store(true, std::memory_order_relaxed); }
    // Flushes the folder of `path`, so that a file made or renamed there stays after a
    // power cut.
    static void syncFolderOf(const std::string& path);
    // Maps `bytes` of the file from `offset` (a multiple of the page size) into memory,
    // shared with every process that maps it (writable or read-only); nullptr when the
    // system refuses (errno tells).
    void* map(std::size_t bytes, bool writable, std::uint64_t offset = 0);

    // A byte-range lock. Returns false when another process holds a conflicting lock (for
    // a lock that does not wait) or when this process already holds an overlapping range.
    bool lock(std::uint64_t off, std::uint64_t len, LockKind kind, bool wait);
    // Releases a range taken with lock(); a range not held is ignored.
    void unlock(std::uint64_t off, std::uint64_t len);
    // Whether this process holds exactly that range (taken with lock()).
    bool holds(std::uint64_t off, std::uint64_t len);
    // The process id of another process holding a lock that conflicts with a write lock
    // on the range; 0 when none does.
    pid_t lockHolder(std::uint64_t off, std::uint64_t len) const;

    // The file of this path if this process has it open (in any mode), else nullptr.
    static std::shared_ptr<OsFile> find(const std::string& path);

    // The index lock at 1,000,000,000 of an NTX file, counted so that several work areas
    // of this process can use one index file. A read lock is kept a moment after its
    // last user (see IndexLease.h). Each returns the number of the current hold of the
    // OS lock: while it stays the same, nobody else can have changed the index, so a
    // reader that checked the header under it need not check again.
    std::uint64_t lockIndexRead();
    void unlockIndexRead();
    // The write lock. A read lease this process holds is turned into the write lock in
    // place (the hold number then stays the same: nothing can have changed); should two
    // processes try that at once, the kernel reports the deadlock and this one lets go of
    // its read lock and waits afresh. Releasing the write lock keeps it a moment longer as
    // a lease too (for the next update or read), given back like a read lease.
    std::uint64_t lockIndexWrite();
    std::uint64_t unlockIndexWrite();
    // The version word of a shared index need go up only once while this process holds
    // the OS write lock: nobody else can read the index meanwhile, so what they see next
    // differs from what they saw before either way. Whether it went up on disk under the
    // write lock taken from the OS last, and the note that it did.
    bool indexVersionRaised();
    void noteIndexVersionRaised();
    // Changes to the index by this process, counted, for the other indexes of this
    // process on the same file: the version on disk no longer tells them.
    std::uint64_t indexChanges() const { return indexChanges_.load(std::memory_order_relaxed); }
    std::uint64_t noteIndexChange() { return indexChanges_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The cache of record blocks of this table file, made on first use.
    RecordCache& recordCache(std::uint32_t headerLen, std::uint32_t recordLen);
    // Forgets every cached record block (the file was changed behind the cache's back).
    void dropRecordCache();

    // For the lease thread: gives the read lock back when it is unused and due. Returns
    // when to look again, or TimePoint::max() when the file need not be watched any
    // longer.
    lease::TimePoint releaseLeaseIfDue(lease::TimePoint now);

private:
    // Registers a file just opened at `path` (the registry's mutex held), once it is held.
    static std::shared_ptr<OsFile> adopt(int fd, const std::string& path, int subCode, bool shared, bool truncate);
    OsFile() = default;
    bool osLock(std::uint64_t off, std::uint64_t len, short type, bool wait);
    void noteUse();  // publishes when the lease falls due (under mu_)
    // The index lock now held becomes a lease (read or write) the lease thread watches;
    // unlocks g and gives the hold number.
    std::uint64_t beginLease(std::unique_lock<std::mutex>& g, bool write);

    struct Range {
        std::uint64_t off, len;
    };

    std::string path_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool shared_ = true;
    bool flock_ = true;  // the share mode includes an flock (a local disk)
    bool readOnly_ = false;
    std::mutex mu_;
    std::vector<Range> held_;
    int indexReaders_ = 0;
    bool indexWriter_ = false;
    std::unique_ptr<RecordCache> records_;
    bool lease_ = false;       // the OS lock is held beyond its users
    bool leaseWrite_ = false;  // ... and it is the write lock
    bool watched_ = false;     // the lease thread knows this file
    std::uint64_t holdNo_ = 0;
    std::uint64_t writeHolds_ = 0;    // OS write locks taken on the index
    std::uint64_t raisedIn_ = ~0ULL;  // ... and the one under which the version went up
    std::atomic<std::uint64_t> indexChanges_{0};
    std::atomic<bool> unsynced_{false};  // written to since the last flush
    std::chrono::steady_clock::time_point leaseSince_{}, lastUse_{}, forcedAt_{};
    // The earliest moment the lease may be given back, for the lease thread's look
    // without the mutex (steady-clock ticks).
    std::atomic<lease::TimePoint::rep> leaseDue_{0};
};

}  // namespace store
