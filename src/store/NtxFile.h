#pragma once
// An open NTX index file: a B-tree of (key, record number) entries in 1024-byte pages,
// with a cache of pages kept between operations.
//
// Sharing with other processes follows the reference runtime: every operation on a shared
// index holds the index read lock and, unless the lock has been held without a break since
// this index last looked (see IndexLease.h), re-reads the first 12 header bytes; when the
// version, root, free-page pointer or type differ from what it last saw, every cached page
// is dropped (and also when another index of this process changed the file). An update
// holds the write lock and writes its changed pages, then the header: the version goes up
// once while the write lock is held (a lease may carry several updates; nobody else can
// read in between), and the root and free-page pointer are written whenever they move, so
// the header on disk always leads to the tree the pages hold. Exclusive indexes keep
// their cache.
//
// Equal keys keep their insertion order: a new key goes after every equal key, and a
// record's entry is found by walking the run of equal keys for its record number.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/NtxFormat.h"
#include "store/OsFile.h"
#include "store/PageCache.h"

namespace store {

class NtxFile {
public:
    // A position in the index: the path of pages from the root and the entry's key and
    // record number, so the position can be found again after the tree changed.
    struct Step {
        std::uint32_t page;
        int idx;  // key index in the last page; child index in the pages above it
    };
    struct Cursor {
        std::vector<Step> path;
        std::uint64_t gen = 0;  // the index generation the path belongs to; 0: none
        std::string key;
        std::uint32_t recno = 0;
        bool valid() const { return recno != 0; }
    };

    // Told of each change an update is about to make to the file, so that the save it
    // belongs to can be undone should it not be completed (the save journal).
    class PageJournal {
    public:
        virtual ~PageJournal() = default;
        // Before the first change to a page the file already holds: its bytes as they are.
        virtual void beforeRewrite(std::uint32_t off, const std::uint8_t* page) = 0;
        // Before the file is first made longer than `end` bytes.
        virtual void beforeExtend(std::uint64_t end) = 0;
    };
    // What this process can learn of saves cut short by stations that stopped (killed,
    // crashed) while writing.
    class StoppedSaves {
    public:
        virtual ~StoppedSaves() = default;
        // True when such a save was changing this index file: its pages may be half
        // written until the save is undone.
        virtual bool touches(const OsFile& index) const = 0;
        // Undoes every such save, taking the locks it needs (the caller holds none of
        // this index's); throws when one cannot be undone from here.
        virtual void undo() = 0;
    };

    // Opens an index. Throws EG_OPEN (subcode 1003) or EG_CORRUPTION.
    static std::unique_ptr<NtxFile> open(const std::string& path, OpenMode mode);
    // Creates an empty index (header and one empty root page), replacing any file.
    static std::unique_ptr<NtxFile> create(const std::string& path, const NtxHeader& header, bool shared);
    // An empty index to be built and then put in place of `path` (install): until then it
    // lives in a new file beside it, so that a build cut short never leaves a partial
    // index under the index's name. Throws EG_CREATE when `path` is a table, or a file
    // another process has open.
    static std::unique_ptr<NtxFile> createBeside(const std::string& path, const NtxHeader& header);
    // Puts the index built beside its path in place: over any file there (`replace`, for a
    // table opened exclusive), or only where none is (a table others may use: false, and
    // nothing changed, when another station made one meanwhile). The index is shared
    // afterwards when `shared`.
    bool install(bool replace, bool shared);
    // After a bulk build into a new file (NtxBuilder): that file takes this index's name
    // and place; the old one goes.
    void replaceFile(std::shared_ptr<OsFile> built);
    // The name it will take while it is built beside it; empty once installed.
    const std::string& pendingPath() const { return target_; }

    ~NtxFile();
    NtxFile(const NtxFile&) = delete;
    NtxFile& operator=(const NtxFile&) = delete;

    const std::string& path() const { return file_->path(); }
    const NtxHeader& header() const { return header_; }
    int keySize() const { return header_.keySize; }
    bool shared() const { return file_->shared(); }
    OsFile& osFile() { return *file_; }
    const NtxPageLayout& layout() const { return layout_; }

    // Compares a stored key with `len` bytes of `key` (a shorter search key compares as
    // a prefix); a descending index reverses unequal results.
    int compare(const std::uint8_t* stored, const std::uint8_t* key, int len) const;

    // Navigation. Each returns false when there is no such entry (end of the index).
    bool first(Cursor& c);
    bool last(Cursor& c);
    // The first entry whose first `len` bytes are >= key (findLast: the last entry whose
    // first `len` bytes equal key, or false when none does).
    bool seek(Cursor& c, const std::uint8_t* key, int len, bool findLast = false);
    // The first entry whose first `len` bytes are > key.
    bool seekAfter(Cursor& c, const std::uint8_t* key, int len);
    bool next(Cursor& c);
    bool prev(Cursor& c);
    // The entry of this key and record number.
    bool locate(Cursor& c, const std::uint8_t* key, std::uint32_t recno);

    // Replaces a record's entry in one locked update: removes (oldKey, recno) when oldKey
    // is given, adds (newKey, recno) when newKey is given. A unique index does not add a
    // key that is already there. Returns false when the old entry was not found. Pages
    // new to the file are written before any page the file held is rewritten, and the
    // header last.
    bool update(const std::uint8_t* oldKey, const std::uint8_t* newKey, std::uint32_t recno);

    // A save's changes under one write lock held throughout: beginUpdates takes it
    // (false, holding nothing, when a stopped save left this index half written: the
    // caller undoes it and tries again); endUpdates gives the lock back. With a journal
    // set, every page about to be rewritten is told to it and each update() changes the
    // pages in the cache only: nothing reaches the file until writeHeld(), which the
    // save calls once its journal is on disk. After a failed update, once the caller has
    // put the file back as it was (`restored`), the header is read again and nothing
    // cached is kept.
    bool beginUpdates();
    void setPageJournal(PageJournal* journal) { journal_ = journal; }
    // The pages and the header bytes the save's updates changed, as writeHeld() will write
    // them and in its order (new pages first, the header last): `f(offset, bytes, n)`.
    void forEachHeld(const std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)>& f) const;
    // Writes them.
    void writeHeld();
    void endUpdates(bool restored = false);
    // Saves cut short elsewhere are looked for whenever the index lock is taken afresh.
    void watchStoppedSaves(StoppedSaves* s) { stopped_ = s; }

    // The page at a file offset, read, checked and cached (for the index checker).
    const std::uint8_t* pageAt(std::uint32_t off);
    // Opens a read session (lock and header check) around a walk of pageAt() calls.
    void beginRead();
    void endRead();

    // After the file was rewritten by a bulk build: re-read the header, drop the cache.
    void reload();
    // Flushes the file to disk.
    void sync();
    // The generation: raised whenever cached pages were dropped or the tree changed.
    std::uint64_t generation() const { return gen_; }
    // Upper bound on cached pages (by default 16 MB worth for an index this process has
    // alone, 12 MB for a shared one, whose cache goes whenever another process changes it).
    void setCacheLimit(std::size_t pages) { cache_.setLimit(pages); }

private:
    NtxFile() = default;
    using Page = PageCache::Page;
    class ReadGuard;
    class WriteGuard;

    void checkHeader();
    // The write lock for one update or a save's series of them (undoing a stopped save
    // first when need be), and its release; `kept`: the header this index holds is the
    // one on disk. takeWriteLock gives up (false, holding nothing) at a stopped save.
    bool takeWriteLock();
    void lockForWrite();
    void unlockForWrite(bool kept);
    void dropCache();
    Page& load(std::uint32_t off, bool check = true);
    std::uint8_t* writable(std::uint32_t off);
    std::uint8_t* writable(Page& p);
    std::uint32_t allocPage();
    void freePage(std::uint32_t off);
    void writeDirty();
    void evict();

    bool descendLeft(Cursor& c, std::uint32_t page);
    bool descendRight(Cursor& c, std::uint32_t page);
    bool climbNext(Cursor& c);
    bool climbPrev(Cursor& c);
    bool settle(Cursor& c);  // fills key/recno from the path's last step
    bool lowerBound(Cursor& c, const std::uint8_t* key, int len, bool strict);
    bool relocate(Cursor& c, bool forNext);
    bool nextRaw(Cursor& c);
    // After the tree changed: the cursor on its own entry again; false when it is gone.
    bool refind(Cursor& c);
    bool prevRaw(Cursor& c);
    void insertEntry(const std::uint8_t* key, std::uint32_t recno);
    bool removeEntry(const std::uint8_t* key, std::uint32_t recno);
    void fixUnderflow(std::vector<Step>& path);

    std::shared_ptr<OsFile> file_;
    std::string target_;  // createBeside: the path to install at
    NtxHeader header_;
    NtxPageLayout layout_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t gen_ = 1;
    PageCache cache_{4096};
    std::vector<Page*> dirty_;           // pages changed in the current update
    std::uint64_t checkedHold_ = ~0ULL;  // the lock hold under which the header was read
    std::uint64_t seenChanges_ = 0;      // this process's changes to the file known to this index
    int readDepth_ = 0;
    bool writing_ = false;
    bool updating_ = false;  // between beginUpdates and endUpdates
    bool changed_ = false;
    std::uint64_t newFrom_ = ~0ULL;   // where the current update began adding pages
    std::uint64_t heldFrom_ = ~0ULL;  // ... and where the save's held updates began
    bool headerHeld_ = false;         // the header is to be written with the held pages
    PageJournal* journal_ = nullptr;
    StoppedSaves* stopped_ = nullptr;
};

}  // namespace store
