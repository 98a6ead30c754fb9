#pragma once
// A DBF table file as one work area uses it: the header and fields, whole-record reads and
// writes, the record count, appends, the record, file and header locks of the default
// (Clipper) lock scheme, commit, pack and zap. Navigation, the current record and index
// upkeep live in Table.
//
// The record count is taken from the file size, never from the header: in shared mode it
// is re-read whenever it matters, so records appended by other processes are seen.
// Shared appends follow the reference runtime's order (header lock, count from the size,
// lock the new record, write it blank, rewrite the header, release the header lock).
// Exclusive appends are gathered in memory and written in batches, each batch followed by
// a header with the new count, so that a killed process leaves a table whose header and
// size agree; a commit writes them out and flushes to disk.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/DbfHeader.h"
#include "store/OsFile.h"
#include "store/RecordCache.h"

namespace store {

// Lock offsets of the Clipper scheme.
constexpr std::uint64_t kLockBase = 1000000000ULL;        // header / append lock
constexpr std::uint64_t kFileLockOffset = kLockBase + 1;  // FLOCK start
constexpr std::uint64_t kFileLockLength = 1000000000ULL;  // FLOCK length

class DbfFile {
public:
    // Opens an existing table (`path` is the file's real name). Throws EG_OPEN (osCode 2,
    // 5 or 32) or EG_CORRUPTION.
    static std::unique_ptr<DbfFile> open(const std::string& path, OpenMode mode);
    // Creates a table with these fields (replacing any file of that name) and closes it.
    static void create(const std::string& path, const std::vector<FieldDecl>& fields);

    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Writes what is pending, the header when needed, releases the locks and the file.
    void close();

    const std::string& path() const { return file_->path(); }
    std::shared_ptr<OsFile> sharedFile() const { return file_; }
    bool shared() const { return file_->shared(); }
    bool readOnly() const { return file_->readOnly(); }
    const std::vector<FieldDef>& fields() const { return header_.fields; }
    const DbfHeader& header() const { return header_; }
    // The field's position, matched without regard to case; -1 when there is none.
    int fieldIndex(std::string_view name) const;
    std::uint16_t recordLen() const { return header_.recordLen; }
    std::uint16_t headerLen() const { return header_.headerLen; }
    OsFile& osFile() { return *file_; }

    // The record count: re-read from the file size in shared mode.
    std::uint32_t recCount();
    // The count as last known, without looking at the file.
    std::uint32_t knownCount() const { return count_; }
    // Reads the count again from the header and the file's length: after the save journal
    // put back an append another process left half done (nothing may be pending here).
    void rereadCount();

    // Reads record `recno` (1..count) whole. Returns false when the record is not in the
    // file (then `buf` is left alone).
    bool readRecord(std::uint32_t recno, char* buf);
    // For a table opened exclusive: record `recno` where it lies in the record cache,
    // valid until the next read of a record; nullptr when readRecord is to be used.
    const char* peekRecord(std::uint32_t recno);
    // Writes record `recno` whole. Needs a lock in shared mode (the caller checks).
    void writeRecord(std::uint32_t recno, const char* buf);
    // Reads up to n whole records from `first` straight from the file (after writing
    // what is gathered) into `out`; returns how many were read.
    std::uint32_t readRecords(std::uint32_t first, std::uint32_t n, char* out);
    // A blank record: every byte a space.
    void blankRecord(char* buf) const;

    // Appends a blank record and returns its number, or 0 when its lock could not be
    // taken (another process holds the file lock). In shared mode the new record is left
    // locked; `releaseLocks` first releases this work area's other record locks.
    std::uint32_t appendBlank(bool releaseLocks = true);

    // A shared append whose record is written once, complete (a journaled save): the
    // append lock is taken and kept, `underLock` runs (saves cut short are undone there),
    // the new record's number is drawn and locked, and nothing is written yet. Returns 0
    // (keeping nothing) when the record lock cannot be had. Other processes see the record
    // once writeHeld() has written it.
    std::uint32_t appendHeld(bool releaseLocks, const std::function<void()>& underLock);
    std::uint32_t heldRecno() const { return held_; }
    // Where the table ended before the held append, and the bytes after its last whole
    // record (an end mark) that the new record writes over.
    std::uint64_t heldEnd() const { return heldEnd_; }
    const std::string& heldTail() const { return heldTail_; }
    // Writes the held record and then the header with the new count; the append lock is
    // kept until endHeld().
    void writeHeld(const char* buf);
    void endHeld();
    // Gives the held append up (nothing of it is in the file, or it was taken out again):
    // the count as before, the append lock released, the new record's lock too.
    void dropHeld();
    // A table opened exclusive: where the file ends now and the bytes after record
    // `recno` - 1 (for the journal of an append about to be written).
    std::uint64_t endBefore(std::uint32_t recno, std::string& tail);
    // After the journal took an appended record out again: the count as before it.
    void forgetAppended(std::uint32_t recno);

    // Single-attempt locks of this work area.
    bool lockRecord(std::uint32_t recno);  // adds to the held records
    void unlockRecord(std::uint32_t recno);
    bool lockFile();
    void unlockFile();
    void unlockAll();
    bool isRecordLocked(std::uint32_t recno) const;
    bool fileLocked() const { return fileLocked_; }
    const std::vector<std::uint32_t>& lockedRecords() const { return locked_; }
    // True when this work area may write `recno`: exclusive use, a file lock or its lock.
    bool mayWrite(std::uint32_t recno) const;

    // Writes gathered records and, in exclusive mode, the header with the count.
    void flush();
    // flush() and, when `hard`, data to disk.
    void commit(bool hard);

    // Compacts the table in place, dropping records marked deleted. `kept` is called for
    // each record that stays, with its new number and bytes, so indexes can be rebuilt in
    // the same pass. Exclusive use only (EG_SHARED otherwise).
    void pack(const std::function<void(std::uint32_t, const char*)>& kept);
    // Removes every record. Exclusive use only.
    void zap();

    // Whether commits flush to disk (on by default).
    bool hardCommit = true;

private:
    DbfFile() = default;
    std::uint32_t countFromSize() const;
    // `count`: the record count when the caller knows it (it holds the header lock).
    void writeHeader(bool eol, std::uint32_t count = 0xFFFFFFFFu);
    void requireExclusive(const char* op) const;
    // An append's new record locked (after this area's other locks when `releaseLocks`);
    // false when another process holds it (its file lock).
    bool lockNewRecord(std::uint32_t recno, bool releaseLocks);
    void flushPending();

    std::shared_ptr<OsFile> file_;
    DbfHeader header_;
    std::uint32_t count_ = 0;
    bool headerDirty_ = false;
    bool closed_ = false;
    std::vector<std::uint32_t> locked_;
    bool fileLocked_ = false;
    RecordCache* cache_ = nullptr;  // recent record blocks (RecordCache.h)
    // Exclusive mode: records count_-pendingCount+1 .. count_ not yet in the file.
    std::vector<char> pending_;
    std::vector<char> blank_;  // a blank record, made once for shared appends
    std::uint32_t pendingFirst_ = 0;
    std::uint32_t pendingCount_ = 0;
    // A held shared append (appendHeld): its record number, 0 when none.
    std::uint32_t held_ = 0;
    std::uint64_t heldEnd_ = 0;
    std::string heldTail_;
};

}  // namespace store
