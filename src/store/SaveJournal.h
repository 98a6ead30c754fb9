#pragma once
// The save journal of a table: a small file beside it (the table file's name + ".jnl")
// that makes every record write, with the keys of every open index, whole or absent after
// a kill, a full disk or a power cut.
//
// A save (the record flush of Table) notes in the journal what it is about to change
// before it changes anything: the record as it was (or, for a new record, the table's
// length before it); then, under the write lock of each index it will change, the index
// header and every page of the file as they were before their first change, and the
// index's length before it grows. The index changes are made in the index's cache only,
// so that before anything is written the note can also say what the save will write: a
// hash of the record's new bytes and of each index piece (page or header). Then, in this
// order, with one flush of the journal and one of the table and its indexes:
//   1. the note, with a hash over it, is flushed to disk;
//   2. the record, the index pages (new ones first) and the index headers are written,
//      and the table and the indexes are flushed together;
//   3. the note is cleared (in the file's cache: it reaches the disk with the next save's
//      note, of this process or another, which is flushed before anything else changes).
// Only then is the save done and reported. A save that fails (a full disk) puts
// everything back from its note and flushes that before the error is reported. A save cut
// short leaves its note behind: the next of our processes to open the table, append to
// it, lock one of its records or take one of its index locks afresh finds the note of a
// process that no longer exists (or, after a power cut, a note on disk nobody holds) and
// either keeps the save, when the files hold everything the note says it writes (it was
// complete, perhaps reported, when the power failed), or puts everything back from the
// note; what it kept or put back is flushed before the note goes. A note whose hash does
// not match never reached the disk whole; nothing of its save was written, and it is
// dropped.
//
// What is promised: a save reported done is on the disk and stays after a kill, a full
// disk or a power cut at any moment, and a save not reported is there whole or not at
// all, with its indexes. This holds on a disk that writes what it was asked to flush
// before the flush returns, whatever else it keeps or loses and in whatever order; a
// sector is written whole or not at all. Not promised: a disk (or a virtual disk, or a
// network file system) that reports a flush done before the data is on stable storage, or
// that tears a sector, can lose a reported save or leave a page half written; no journal
// can mend that. Files written by programs that know no journal are not covered, nor a
// record written by a work area of ours that has none of the table's indexes open (such
// a write is not journaled) over a record a journaled save wrote moments before, should
// the power fail before the next journaled save.
//
// Batches (a link merge, a restore, a code-table copy, a pack's deletions) save record by
// record through the same saves: each record they save is done, with its two flushes,
// when its save returns, and a power cut inside a batch leaves every record saved before
// it present and the record it cut whole or absent. They do not share one round of
// flushes.
//
// The journal is written in full and flushed when it is made (its name flushed with its
// folder), so writing a note over its bytes cannot fail for want of disk space. Each
// process makes its note in memory of its own and writes it with pwrite (the body, then
// its state); the others read the notes through a mapping of the file. Each process that
// writes the table takes one of the journal's slots and holds a lock on the slot's own
// byte while it has the table open: a note in a slot nobody holds was left by a process
// that stopped. Index files are named in a note by device and inode (and path, to open
// them): a process that holds an index's lock and finds that index in another process's
// note knows that the owner stopped while writing it.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/NtxFile.h"
#include "store/OsFile.h"

namespace store {

class DbfFile;

class SaveJournal : public NtxFile::StoppedSaves {
public:
    // The journal of this open table for this process, shared by its work areas: the
    // existing one, or one made now when `create` (and the table is writable). nullptr
    // when there is none and none is made. Saves cut short are undone on the way (when the
    // table is writable).
    static std::shared_ptr<SaveJournal> attach(DbfFile& table, bool create);
    // The journal's file name for a table file.
    static std::string pathFor(const std::string& tablePath);
    // Removes the journal of a table nobody has open (its repair): returns how many
    // notes of interrupted saves it held.
    static int dropNotes(const std::string& tablePath);
    // How many notes of saves not ended the journal of a table holds (0 without one).
    static int countNotes(const std::string& tablePath);

    ~SaveJournal() override;
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    const std::string& path() const { return file_->path(); }

    // Looks for notes of processes that stopped and undoes their saves. Cheap when there
    // are none (a look at the slots in memory). The caller holds no index lock of the
    // table (it may hold record locks and the append lock).
    void undoStopped();

    // NtxFile::StoppedSaves
    bool touches(const OsFile& index) const override;
    void undo() override { undoStopped(); }

    // One save of this process, from its note to its end; the destructor of a save not
    // ended puts everything back (as after a failure).
    class Save;

    // How many index files one save may change, and how many of their pages it may
    // rewrite (a save of one record changes a handful).
    static constexpr int kMaxIndexes = 8;
    static constexpr int kMaxImages = 48;

private:
    SaveJournal() = default;
    struct SlotView;
    SlotView slot(int k) const;
    std::uint32_t state(int k) const;
    void setState(int k, std::uint32_t v);
    // Where slot k begins in the file.
    std::uint64_t slotAt(int k) const;
    // Writes this process's note to the file (its body, then its state).
    void publish();
    // Takes a slot for this process's saves (once).
    void claim();
    // Puts back what the note of slot k says; `owner`: it is this process's own failed
    // save (the locks are held), otherwise the caller holds the slot's lock and takes
    // the table and index locks here.
    void rollback(int k, bool owner);
    void recover(int k);
    // Whether the files hold everything the note of slot view s says its save writes
    // (the save was complete when its station stopped).
    bool allWritten(const SlotView& s, const std::vector<std::shared_ptr<OsFile>>& files) const;
    // The hash a note of slot view s has when it is whole.
    std::uint64_t noteHashOf(const SlotView& s) const;
    // With slot k's lock held: its note, if any, undone (the lock is given back should
    // that fail).
    void undoHeld(int k);

    std::shared_ptr<OsFile> file_;   // the journal file
    std::shared_ptr<OsFile> table_;  // the table file
    std::uint32_t headerLen_ = 0, recordLen_ = 0;
    bool writable_ = false;
    std::uint8_t* base_ = nullptr;
    std::size_t mapped_ = 0;
    int slots_ = 0;
    std::size_t slotSize_ = 0;
    int own_ = -1;                       // the slot this process holds, -1 before its first save
    std::vector<std::uint8_t> ownSlot_;  // ... its note, made here and written with writeNote
    bool saving_ = false;                // a save of this process is under way
    dev_t dev_ = 0;                      // the table file's identity, for the registry
    ino_t ino_ = 0;
};

class SaveJournal::Save {
public:
    explicit Save(SaveJournal& j);
    ~Save();
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

    // The record: a change of record `recno` whose bytes are now `before`; or a new
    // record `recno` written where the table, `oldSize` bytes long, ends (`tail`: the
    // bytes after its last whole record, such as the end mark, written over by it).
    void change(std::uint32_t recno, const char* before);
    void append(std::uint32_t recno, std::uint64_t oldSize, const std::string& tail);
    // An index file this save changes, once its write lock is held (NtxFile::
    // beginUpdates): its header is noted, and the journal of its pages returned for
    // NtxFile::setPageJournal.
    NtxFile::PageJournal* index(NtxFile& ntx);
    // The index locks had to be given back before all were taken: the indexes noted so
    // far are forgotten (nothing of them was changed).
    void forgetIndexes();
    // The index updates are made (in the caches) and the record will be `record`: the
    // note, with what the save will write, goes to disk, and only then may the save write
    // the table and its indexes.
    void durable(const char* record);
    // Everything is written: the table and its indexes are flushed to disk together, and
    // the note goes. Only then is the save done.
    void end();
    // Puts back what was written so far (the save failed); the note goes.
    void rollback();

private:
    struct IndexJournal;
    SaveJournal& j_;
    std::vector<std::unique_ptr<IndexJournal>> indexes_;
    bool noted_ = false;
    bool durable_ = false;  // the note is on disk: the save may write
};

}  // namespace store
