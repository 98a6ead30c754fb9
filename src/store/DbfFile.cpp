/*
 * Handles a table file of fixed-length records that follow a header: open, create, read, write,
 * append, lock, pack and zap. Record n lies at headerLen + (n - 1) * recordLen, and the count of
 * records is taken from the file size, which shared tables compute again on each read. An
 * exclusive table gathers appended blank records in pending_ and writes them in batches, with the
 * header written at flush or close. A shared table appends one record at a time under the one-byte
 * lock at kLockBase and locks records at kLockBase + recno. appendHeld keeps that lock until
 * writeHeld and endHeld, or dropHeld, end it.
 */
#include "store/DbfFile.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "store/SaveJournal.h"
#include "store/StoreError.h"

namespace store {

namespace {
// With recordLen 100 a batch holds 2621 records: at 262100 bytes, one more record would pass
// 262144, so the batch is written first.
constexpr std::size_t kPendingBytes = 256 * 1024;
}

std::unique_ptr<DbfFile> DbfFile::open(const std::string& path, OpenMode mode) {
    std::unique_ptr<DbfFile> t(new DbfFile);
    t->file_ = OsFile::open(path, mode, EDBF_OPEN_DBF);
    std::uint8_t first[32];
    std::size_t got = t->file_->readAt(0, first, 32);
    std::uint16_t hl = announcedHeaderLen(first, got);
    if (got < 32) throw corruption(path, "file shorter than a table header");
    // Holds at least 32 bytes even when the header announces less, and the whole header when it
    // announces more, so parseDbfHeader sees the field descriptors.
    std::vector<std::uint8_t> all(std::max<std::size_t>(hl, 32));
    got = t->file_->readAt(0, all.data(), all.size());
    t->header_ = parseDbfHeader(all.data(), got, path);
    // count_ comes from the file's size; the header's own count is only compared with it.
    t->count_ = t->countFromSize();
    if (t->header_.storedCount > t->count_) {
        // The header counts more records than the file holds: the file was cut short, and
        // the next append would go where records belong. A shared table is looked at again
        // under the append lock, in case another station was just taking a record back.
        std::uint32_t stored = t->header_.storedCount;
        if (mode.shared && t->file_->lock(kLockBase, 1, LockKind::Write, true)) {
            std::uint8_t again[8];
            // Bytes 4 to 7 of the header hold the record count, low byte first.
            if (t->file_->readAt(0, again, sizeof again) == sizeof again)
                stored = static_cast<std::uint32_t>(again[4] | (again[5] << 8) | (again[6] << 16) |
                                                    (static_cast<std::uint32_t>(again[7]) << 24));
            t->count_ = t->countFromSize();
            t->file_->unlock(kLockBase, 1);
        }
        // Unless a save cut short by a power failure left it so: its note in the save
        // journal puts the header back once the table is open.
        if (stored > t->count_ && SaveJournal::countNotes(path) == 0)
            throw corruption(path, "the header counts " + std::to_string(stored) + " records but the file holds " +
                                       std::to_string(t->count_) + ": it was cut short");
    }
    // The cache is bound to this table's header and record lengths, and every lock or change below
    // clears or updates it.
    t->cache_ = &t->file_->recordCache(t->header_.headerLen, t->header_.recordLen);
    return t;
}

void DbfFile::create(const std::string& path, const std::vector<FieldDecl>& decls) {
    std::vector<FieldDef> fields = layoutFields(decls, path);
    auto f = OsFile::create(path, EDBF_CREATE_DBF);
    // Notes of saves to the table this one replaces are of no use to it.
    ::unlink(SaveJournal::pathFor(path).c_str());
    int y, m, d;
    todayYmd(y, m, d);
    std::vector<std::uint8_t> h = buildDbfHeader(fields, y, m, d);
    // The end-of-file byte directly after the header leaves the new table with no records.
    h.push_back(0x1A);
    f->writeAt(0, h.data(), h.size());
    f->sync();
}

DbfFile::~DbfFile() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() explicitly to see errors.
    }
}

void DbfFile::close() {
    // closed_ is set before anything is written, so a close that throws is not tried again, and
    // the destructor then does nothing.
    if (closed_ || !file_) return;
    closed_ = true;
    // A held append is given up first: its record is forgotten and the append lock released.
    if (held_) dropHeld();
    if (!readOnly()) {
        flushPending();
        // An exclusive table always rewrites its header and cuts the file after the last record. A
        // shared one does so only when headerDirty_ is set and the append lock is got; otherwise
        // its header is left as it is.
        if (!shared()) {
            writeHeader(true);
        } else if (headerDirty_) {
            if (file_->lock(kLockBase, 1, LockKind::Write, true)) {
                writeHeader(true);
                file_->unlock(kLockBase, 1);
            }
        }
        if (hardCommit) file_->sync();
    }
    unlockAll();
    file_.reset();
}

int DbfFile::fieldIndex(std::string_view name) const {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    for (std::size_t i = 0; i < header_.fields.size(); ++i) {
        const std::string& n = header_.fields[i].name;
        if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0) return static_cast<int>(i);
    }
    return -1;
}

std::uint32_t DbfFile::countFromSize() const {
    std::uint64_t size = file_->size();
    if (size <= header_.headerLen) return 0;
    // With headerLen 97, recordLen 20 and 158 bytes this gives 3; a partial record at the end and
    // the end-of-file byte are not counted.
    std::uint64_t n = (size - header_.headerLen) / header_.recordLen;
    return n > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(n);
}

void DbfFile::rereadCount() {
    std::uint8_t h[8];
    if (file_->readAt(0, h, sizeof h) == sizeof h)
        header_.storedCount =
            static_cast<std::uint32_t>(h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24));
    count_ = countFromSize();
    cache_->clear();
}

std::uint32_t DbfFile::recCount() {
    // On a shared table each call counts again, since other stations may have appended.
    if (shared()) count_ = countFromSize();
    return count_;
}

bool DbfFile::readRecord(std::uint32_t recno, char* buf) {
    if (recno == 0) return false;
    // A number past the known count is checked against a fresh count only on a shared table.
    if (recno > count_ && (!shared() || recno > recCount())) return false;
    // Records not yet written lie in pending_, from pendingFirst_ to count_.
    if (pendingCount_ && recno >= pendingFirst_) {
        std::memcpy(buf, pending_.data() + std::size_t(recno - pendingFirst_) * header_.recordLen, header_.recordLen);
        return true;
    }
    return cache_->read(recno, buf);
}

const char* DbfFile::peekRecord(std::uint32_t recno) {
    // nullptr means the caller must use readRecord: shared tables, numbers out of range and
    // records still pending are not peeked.
    if (shared() || recno == 0 || recno > count_) return nullptr;
    if (pendingCount_ && recno >= pendingFirst_) return nullptr;
    return cache_->peek(recno);
}

void DbfFile::writeRecord(std::uint32_t recno, const char* buf) {
    // A record still pending is changed in pending_ and reaches the file with its batch.
    if (pendingCount_ && recno >= pendingFirst_ && recno < pendingFirst_ + pendingCount_) {
        std::memcpy(pending_.data() + std::size_t(recno - pendingFirst_) * header_.recordLen, buf, header_.recordLen);
        return;
    }
    std::uint64_t off = header_.headerLen + std::uint64_t(recno - 1) * header_.recordLen;
    file_->writeAt(off, buf, header_.recordLen);
    cache_->written(recno, buf);
}

std::uint32_t DbfFile::readRecords(std::uint32_t first, std::uint32_t n, char* out) {
    // Pending records are written first, so the file holds every record asked for. With first 5, n
    // 10 and count 8, n becomes 4. Only whole records read are counted.
    flushPending();
    if (first == 0 || first > count_) return 0;
    if (n > count_ - first + 1) n = count_ - first + 1;
    std::size_t got = file_->readAt(header_.headerLen + std::uint64_t(first - 1) * header_.recordLen, out,
                                    std::size_t(n) * header_.recordLen);
    return static_cast<std::uint32_t>(got / header_.recordLen);
}

void DbfFile::blankRecord(char* buf) const { std::memset(buf, ' ', header_.recordLen); }

bool DbfFile::lockNewRecord(std::uint32_t recno, bool releaseLocks) {
    if (releaseLocks) {
        // releaseLocks gives up every record lock before the new record is locked.
        for (std::uint32_t r : locked_) file_->unlock(kLockBase + r, 1);
        locked_.clear();
    }
    if (fileLocked_) return true;  // the file lock covers it
    // The new record's own lock; false leaves locked_ as it was.
    if (!file_->lock(kLockBase + recno, 1, LockKind::Write, false)) return false;
    locked_.push_back(recno);
    return true;
}

std::uint32_t DbfFile::appendBlank(bool releaseLocks) {
    if (readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path());
    if (!shared()) {
        if (pending_.size() + header_.recordLen > kPendingBytes) {
            // A batch is full: write it, then the header with the count of the file.
            flushPending();
            writeHeader(false);
        }
        // A new batch starts at the record after the current count.
        if (pendingCount_ == 0) pendingFirst_ = count_ + 1;
        std::size_t at = pending_.size();
        pending_.resize(at + header_.recordLen);
        std::memset(pending_.data() + at, ' ', header_.recordLen);
        ++pendingCount_;
        ++count_;
        headerDirty_ = true;
        // The record exists only in pending_ until the batch is written; headerDirty_ has the
        // header's count written later.
        return count_;
    }
    // Shared: the header lock serialises appends between processes.
    if (!file_->lock(kLockBase, 1, LockKind::Write, true)) return 0;
    // Other stations may have written, so cached records and count_ are not trusted under the
    // lock.
    cache_->clear();
    std::uint32_t n = countFromSize();
    std::uint32_t recno = n + 1;
    if (!lockNewRecord(recno, releaseLocks)) {
        file_->unlock(kLockBase, 1);
        return 0;
    }
    try {
        if (blank_.size() != header_.recordLen) blank_.assign(header_.recordLen, ' ');
        // The blank record is written at the end before the header counts it, so the header never
        // counts a record that is not in the file.
        file_->writeAt(header_.headerLen + std::uint64_t(n) * header_.recordLen, blank_.data(), blank_.size());
        count_ = recno;
        writeHeader(false, recno);
    } catch (...) {
        file_->unlock(kLockBase, 1);
        throw;
    }
    file_->unlock(kLockBase, 1);
    return recno;
}

// Reserves the next record number under the append lock and returns still holding that lock;
// nothing is written until writeHeld. underLock runs first, under the lock. Returns 0 when a lock
// is not got.
std::uint32_t DbfFile::appendHeld(bool releaseLocks, const std::function<void()>& underLock) {
    if (readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path());
    // Another work area of this process holds an append of this table: it must write or
    // give it up first (waiting here would wait for ever).
    if (held_ || file_->holds(kLockBase, 1))
        throw tableError(xbase::EG_APPENDLOCK, EDBF_APPENDLOCK, "Append lock held by another work area", path());
    if (!file_->lock(kLockBase, 1, LockKind::Write, true)) return 0;
    try {
        if (underLock) underLock();
        cache_->clear();
        const std::uint64_t size = file_->size();
        const std::uint64_t records = size <= header_.headerLen ? 0 : (size - header_.headerLen) / header_.recordLen;
        // Capped at 0xFFFFFFFE, so the new number fits in 32 bits.
        const std::uint32_t recno = static_cast<std::uint32_t>(std::min<std::uint64_t>(records, 0xFFFFFFFEULL)) + 1;
        if (!lockNewRecord(recno, releaseLocks)) {
            file_->unlock(kLockBase, 1);
            return 0;
        }
        // Records the file size and the bytes, up to one record, already standing where the new
        // record goes.
        heldEnd_ = size;
        heldTail_.clear();
        const std::uint64_t end = header_.headerLen + std::uint64_t(recno - 1) * header_.recordLen;
        if (size > end) {
            heldTail_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size - end, header_.recordLen)));
            heldTail_.resize(file_->readAt(end, heldTail_.data(), heldTail_.size()));
        }
        held_ = recno;
        count_ = recno;
        return recno;
    } catch (...) {
        file_->unlock(kLockBase, 1);
        throw;
    }
}

void DbfFile::writeHeld(const char* buf) {
    file_->writeAt(header_.headerLen + std::uint64_t(held_ - 1) * header_.recordLen, buf, header_.recordLen);
    cache_->written(held_, buf);
    // The header counts the held record, but the append lock stays until endHeld.
    writeHeader(false, held_);
}

void DbfFile::endHeld() {
    if (!held_) return;
    held_ = 0;
    // Only the append lock is released; the record's own lock stays in locked_.
    file_->unlock(kLockBase, 1);
}

void DbfFile::dropHeld() {
    if (!held_) return;
    std::uint32_t recno = held_;
    held_ = 0;
    // The reserved number is given back: the count drops to the record before it and its record
    // lock is released.
    count_ = recno - 1;
    cache_->clear();
    unlockRecord(recno);
    file_->unlock(kLockBase, 1);
}

std::uint64_t DbfFile::endBefore(std::uint32_t recno, std::string& tail) {
    const std::size_t rl = header_.recordLen;
    // Records gathered before this one go to the file first.
    if (pendingCount_ && pendingFirst_ < recno) {
        std::size_t k = std::min<std::size_t>(recno - pendingFirst_, pendingCount_);
        file_->writeAt(header_.headerLen + std::uint64_t(pendingFirst_ - 1) * rl, pending_.data(), k * rl);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(k * rl));
        pendingFirst_ += static_cast<std::uint32_t>(k);
        pendingCount_ -= static_cast<std::uint32_t>(k);
    }
    // Returns the file size and, in `tail`, the bytes (up to one record) from recno's place on.
    const std::uint64_t size = file_->size();
    const std::uint64_t end = header_.headerLen + std::uint64_t(recno - 1) * rl;
    tail.clear();
    if (size > end) {
        tail.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size - end, rl)));
        tail.resize(file_->readAt(end, tail.data(), tail.size()));
    }
    return size;
}

void DbfFile::forgetAppended(std::uint32_t recno) {
    // With pendingFirst_ 10, five pending and recno 12, two stay pending; records 12 and after are
    // dropped.
    if (pendingCount_ && recno >= pendingFirst_ && recno < pendingFirst_ + pendingCount_) {
        pendingCount_ = recno - pendingFirst_;
        pending_.resize(std::size_t(pendingCount_) * header_.recordLen);
    }
    count_ = recno - 1;
    cache_->clear();
}

bool DbfFile::lockRecord(std::uint32_t recno) {
    // A record already locked, or a locked file, is not locked twice.
    if (isRecordLocked(recno) || fileLocked_) return true;
    if (!shared()) {
        // An exclusive table only notes the lock, and mayWrite then allows the record in any case.
        locked_.push_back(recno);
        return true;
    }
    if (!file_->lock(kLockBase + recno, 1, LockKind::Write, false)) return false;
    locked_.push_back(recno);
    cache_->clear();  // what is read from now on must be what the lock protects
    return true;
}

void DbfFile::unlockRecord(std::uint32_t recno) {
    auto it = std::find(locked_.begin(), locked_.end(), recno);
    if (it == locked_.end()) return;
    locked_.erase(it);
    if (shared()) file_->unlock(kLockBase + recno, 1);
}

bool DbfFile::lockFile() {
    if (fileLocked_) return true;
    // The record locks are given up for the file lock, and stay given up when the file lock is not
    // got.
    for (std::uint32_t r : locked_)
        if (shared()) file_->unlock(kLockBase + r, 1);
    locked_.clear();
    if (shared() && !file_->lock(kFileLockOffset, kFileLockLength, LockKind::Write, false)) return false;
    fileLocked_ = true;
    cache_->clear();
    return true;
}

void DbfFile::unlockFile() {
    if (!fileLocked_) return;
    fileLocked_ = false;
    if (shared()) file_->unlock(kFileLockOffset, kFileLockLength);
}

void DbfFile::unlockAll() {
    // The held append goes first, since dropHeld releases its record lock through locked_.
    if (held_) dropHeld();
    if (file_) {
        for (std::uint32_t r : locked_)
            if (shared()) file_->unlock(kLockBase + r, 1);
    }
    locked_.clear();
    if (file_) unlockFile();
    fileLocked_ = false;
}

bool DbfFile::isRecordLocked(std::uint32_t recno) const {
    return std::find(locked_.begin(), locked_.end(), recno) != locked_.end();
}

bool DbfFile::mayWrite(std::uint32_t recno) const { return !shared() || fileLocked_ || isRecordLocked(recno); }

void DbfFile::flushPending() {
    // The batch goes out as one write at pendingFirst_; the header is not touched here.
    if (!pendingCount_) return;
    file_->writeAt(header_.headerLen + std::uint64_t(pendingFirst_ - 1) * header_.recordLen, pending_.data(),
                   pending_.size());
    pending_.clear();
    pendingCount_ = 0;
}

void DbfFile::flush() {
    if (readOnly() || closed_) return;
    bool had = pendingCount_ > 0;
    flushPending();
    // Only an exclusive table's header is written here; a shared one is written at each append.
    if (!shared() && (had || headerDirty_)) writeHeader(false);
}

void DbfFile::commit(bool hard) {
    flush();
    if (hard && !readOnly()) file_->sync();
}

void DbfFile::writeHeader(bool eol, std::uint32_t count) {
    int y, m, d;
    todayYmd(y, m, d);
    // The default count means "as known": the file size for a shared table, count_ for an
    // exclusive one.
    std::uint32_t n = count != 0xFFFFFFFFu ? count : shared() ? countFromSize() : count_;
    updateHeader32(header_.raw, header_.version, y, m, d, n, header_.headerLen, header_.recordLen);
    file_->writeAt(0, header_.raw.data(), 32);
    if (eol) {
        // With headerLen 97, recordLen 20 and n 3, the end-of-file byte goes at 157 and the file
        // is cut to 158 bytes.
        std::uint64_t end = header_.headerLen + std::uint64_t(n) * header_.recordLen;
        const char eof = 0x1A;
        file_->writeAt(end, &eof, 1);
        file_->truncate(end + 1);
    }
    headerDirty_ = false;
}

void DbfFile::requireExclusive(const char* op) const {
    // A shared table is refused before a read-only one is.
    if (shared()) {
        auto e = tableError(xbase::EG_SHARED, EDBF_SHARED, "Exclusive required", path());
        e.operation = op;
        throw e;
    }
    if (readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path());
}

void DbfFile::pack(const std::function<void(std::uint32_t, const char*)>& kept) {
    requireExclusive("PACK");
    flushPending();
    cache_->clear();
    const std::size_t rl = header_.recordLen;
    const std::uint32_t total = count_;
    // About 1 MiB of records a chunk, at least one: recordLen 100 gives 10485.
    const std::size_t chunkRecs = std::max<std::size_t>(1, (1u << 20) / rl);
    std::vector<char> in(chunkRecs * rl), out;
    out.reserve(chunkRecs * rl);
    std::uint32_t outNext = 1;   // number of the next kept record
    std::uint32_t outFirst = 1;  // number of the first record in `out`
    auto flushOut = [&] {
        if (out.empty()) return;
        file_->writeAt(header_.headerLen + std::uint64_t(outFirst - 1) * rl, out.data(), out.size());
        out.clear();
    };
    for (std::uint32_t first = 1; first <= total;) {
        std::size_t n = std::min<std::size_t>(chunkRecs, total - first + 1);
        std::size_t got = file_->readAt(header_.headerLen + std::uint64_t(first - 1) * rl, in.data(), n * rl);
        n = got / rl;
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t recno = first + static_cast<std::uint32_t>(i);
            const char* rec = in.data() + i * rl;
            // Records whose first byte is '*' are dropped; `kept` sees each other record with its
            // new number.
            if (rec[0] == '*') continue;
            if (kept) kept(outNext, rec);
            if (outNext != recno) {
                // Records already in place are not rewritten.
                if (out.empty()) outFirst = outNext;
                out.insert(out.end(), rec, rec + rl);
                // Kept records are written only at numbers below the next one to be read, so later
                // chunks are read before anything overwrites them.
                if (out.size() >= in.size()) flushOut();
            }
            ++outNext;
        }
        flushOut();
        first += static_cast<std::uint32_t>(n);
    }
    flushOut();
    std::uint32_t newCount = outNext - 1;
    // When nothing was dropped, the header and the file's length are left as they were.
    if (newCount != total) {
        count_ = newCount;
        writeHeader(true);
    }
    // Every lock and any held append end with the pack.
    unlockAll();
}

void DbfFile::zap() {
    requireExclusive("ZAP");
    cache_->clear();
    // Pending records are thrown away, and the header cuts the file back to the header and its
    // end-of-file byte.
    pending_.clear();
    pendingCount_ = 0;
    count_ = 0;
    writeHeader(true);
}

}  // namespace store
