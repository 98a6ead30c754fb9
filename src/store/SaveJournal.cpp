#include "store/SaveJournal.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "ports/WholeFile.h"
#include "store/DbfFile.h"
#include "store/DbfHeader.h"
#include "store/LockWait.h"
#include "store/NtxFormat.h"
#include "store/ParallelSync.h"
#include "store/StoreError.h"

namespace store {

namespace {

// The file: a header page, then the slots. Each slot: its head, the notes of the index
// files, the record's bytes (before a change) or the bytes a new record wrote over, then
// the pages as they were. Numbers are this machine's own: the journal never leaves it.
struct Layout {
    static constexpr char kMagic[8] = {'T', 'S', 'J', 'O', 'U', 'R', 'N', '2'};
    static constexpr std::size_t kHeader = 4096;
    static constexpr std::size_t kStates = 512;  // offset of the slots' states in the header
    static constexpr int kSlots = 16;
    static constexpr std::size_t kPathMax = 512;
    // The lock of slot k, far beyond the file's end.
    static constexpr std::uint64_t kSlotLock = 0x40000000ULL;
    // The lock on the table file under which a journal is made or replaced: a byte no
    // lock scheme of the table driver uses.
    static constexpr std::uint64_t kMakeLock = 0x7FFFFFF0ULL;

    struct Head {
        char magic[8];
        std::uint32_t slots, slotSize, headerLen, recordLen;
        std::uint32_t maxIndexes, maxImages, pathMax, reserved;
        std::uint64_t tableDev, tableIno;
    };
    struct SlotHead {
        std::uint32_t ownerPid;
        std::uint32_t kind;  // kChange or kAppend
        std::uint32_t recno;
        std::uint32_t indexes;  // published after the index note is complete
        std::uint64_t oldSize;  // a new record: the table's length before it
        std::uint32_t tailLen;
        std::uint32_t images;  // published after the image is complete
        // What the files hold once the save is complete: the hash of the record's new
        // bytes and the pieces of the indexes it writes (`afters` of them, each with the
        // hash of its bytes). Known before anything is written, so that the note that
        // goes to disk before the save says both what to put back and what to keep.
        std::uint32_t afters;
        std::uint32_t reserved;
        std::uint64_t recordHash;
        // A hash over the note (this head but the owner, the index notes, the record's
        // bytes, the images and the pieces), set when the note goes to disk: a note that
        // does not match it never reached the disk whole, and nothing of its save was
        // written.
        std::uint64_t noteHash;
    };
    // A piece of an index file the save wrote, and the hash of its bytes.
    struct After {
        std::uint32_t index, off, len, reserved;
        std::uint64_t hash;
    };
    struct IndexNote {
        std::uint64_t dev, ino;
        std::uint64_t oldEnd;  // 0: the file has not grown
        std::uint8_t header[12];
        std::uint32_t pathLen;
        char path[kPathMax];
    };
    struct Image {
        std::uint32_t index, off;
        std::uint8_t data[kNtxPage];
    };
    static constexpr std::uint32_t kChange = 1, kAppend = 2;
    static constexpr std::uint32_t kMaxAfters = 128;

    static std::size_t headSize() { return 64; }
    static std::size_t recordAt() { return headSize() + sizeof(IndexNote) * SaveJournal::kMaxIndexes; }
    static std::size_t imagesAt(std::uint32_t recordLen) { return recordAt() + (recordLen + 7) / 8 * 8; }
    static std::size_t aftersAt(std::uint32_t recordLen) {
        return imagesAt(recordLen) + sizeof(Image) * SaveJournal::kMaxImages;
    }
    static std::size_t slotSize(std::uint32_t recordLen) {
        std::size_t n = aftersAt(recordLen) + sizeof(After) * kMaxAfters;
        return (n + 4095) / 4096 * 4096;
    }
};

}  // namespace

struct SaveJournal::SlotView {
    Layout::SlotHead* head;
    Layout::IndexNote* indexes;
    std::uint8_t* record;
    Layout::Image* images;
    Layout::After* afters;
};

namespace {

std::uint32_t load32(const std::uint32_t& v) { return __atomic_load_n(&v, __ATOMIC_ACQUIRE); }
void store32(std::uint32_t& v, std::uint32_t x) { __atomic_store_n(&v, x, __ATOMIC_RELEASE); }

// The journals open in this process, one per table file.
struct Registry {
    std::mutex mu;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SaveJournal>> journals;
};
Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: tables may close during exit
    return *r;
}

// FNV-1a, 64 bits: what a note says the files hold.
std::uint64_t hashBytes(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ULL) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

}  // namespace

std::uint64_t SaveJournal::noteHashOf(const SlotView& s) const {
    const Layout::SlotHead& h = *s.head;
    const std::uint32_t n = std::min<std::uint32_t>(h.indexes, kMaxIndexes);
    const std::uint32_t m = std::min<std::uint32_t>(h.images, kMaxImages);
    const std::uint32_t a = std::min<std::uint32_t>(h.afters, Layout::kMaxAfters);
    std::uint64_t x = hashBytes(&h.kind, sizeof h.kind);
    x = hashBytes(&h.recno, sizeof h.recno, x);
    x = hashBytes(&h.indexes, sizeof h.indexes, x);
    x = hashBytes(&h.oldSize, sizeof h.oldSize, x);
    x = hashBytes(&h.tailLen, sizeof h.tailLen, x);
    x = hashBytes(&h.images, sizeof h.images, x);
    x = hashBytes(&h.afters, sizeof h.afters, x);
    x = hashBytes(&h.recordHash, sizeof h.recordHash, x);
    x = hashBytes(s.indexes, sizeof(Layout::IndexNote) * n, x);
    x = hashBytes(s.record, recordLen_, x);
    x = hashBytes(s.images, sizeof(Layout::Image) * m, x);
    return hashBytes(s.afters, sizeof(Layout::After) * a, x);
}

namespace {

int osError(int err) { return err == ENOSPC ? 39 : err == EACCES || err == EPERM || err == EROFS ? 5 : 31; }

// Writes a new journal for the table (every byte, so that writing into the mapped file
// later never needs disk space) under a temporary name (random, made new and exclusive),
// then puts it in place: beside any journal already there (`replace` false: link, which
// fails when one appeared meanwhile), or over a stale one.
void makeJournal(const std::string& path, const DbfFile& table, dev_t dev, ino_t ino, bool replace) {
    OsFile::removeLeftSideFiles(path, ".new");  // of makers killed (one makes at a time)
    std::string tmp;
    int fd = ports::createSideFile(path, ".new", O_RDWR, tmp);
    auto fail = [&](int err) {
        if (fd >= 0) ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        throw tableError(xbase::EG_CREATE, EDBF_CREATE_DBF, "Create error (save journal)", path, osError(err));
    };
    if (fd < 0) fail(errno);
    const std::size_t slotSize = Layout::slotSize(table.recordLen());
    std::vector<std::uint8_t> block(std::max<std::size_t>(slotSize, Layout::kHeader), 0);
    Layout::Head h{};
    std::memcpy(h.magic, Layout::kMagic, 8);
    h.slots = Layout::kSlots;
    h.slotSize = static_cast<std::uint32_t>(slotSize);
    h.headerLen = table.headerLen();
    h.recordLen = table.recordLen();
    h.maxIndexes = SaveJournal::kMaxIndexes;
    h.maxImages = SaveJournal::kMaxImages;
    h.pathMax = Layout::kPathMax;
    h.tableDev = static_cast<std::uint64_t>(dev);
    h.tableIno = static_cast<std::uint64_t>(ino);
    std::memcpy(block.data(), &h, sizeof h);
    if (::pwrite(fd, block.data(), Layout::kHeader, 0) != static_cast<ssize_t>(Layout::kHeader))
        fail(errno ? errno : ENOSPC);
    std::memset(block.data(), 0, sizeof h);
    for (int k = 0; k < Layout::kSlots; ++k) {
        off_t at = static_cast<off_t>(Layout::kHeader + slotSize * static_cast<std::size_t>(k));
        if (::pwrite(fd, block.data(), slotSize, at) != static_cast<ssize_t>(slotSize)) fail(errno ? errno : ENOSPC);
    }
    // On disk before it takes its name, and the name on disk before a save relies on it.
    if (::fdatasync(fd) != 0) fail(errno);
    ::close(fd);
    fd = -1;
    if (replace) {
        if (::rename(tmp.c_str(), path.c_str()) != 0) fail(errno);
    } else {
        if (::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) fail(errno);
        ::unlink(tmp.c_str());
    }
    OsFile::syncFolderOf(path);
}

// Whether the journal file `f` belongs to this table as it is now.
bool journalFits(OsFile& f, const DbfFile& table, dev_t dev, ino_t ino) {
    Layout::Head h{};
    if (f.readAt(0, &h, sizeof h) != sizeof h) return false;
    if (std::memcmp(h.magic, Layout::kMagic, 8) != 0) return false;
    std::size_t slotSize = Layout::slotSize(table.recordLen());
    return h.slots == Layout::kSlots && h.slotSize == slotSize && h.headerLen == table.headerLen() &&
           h.recordLen == table.recordLen() && h.maxIndexes == SaveJournal::kMaxIndexes &&
           h.maxImages == SaveJournal::kMaxImages && h.pathMax == Layout::kPathMax &&
           h.tableDev == static_cast<std::uint64_t>(dev) && h.tableIno == static_cast<std::uint64_t>(ino) &&
           f.size() == Layout::kHeader + slotSize * h.slots;
}

}  // namespace

std::string SaveJournal::pathFor(const std::string& tablePath) { return tablePath + ".jnl"; }

int SaveJournal::dropNotes(const std::string& tablePath) {
    int notes = countNotes(tablePath);
    ::unlink(pathFor(tablePath).c_str());
    return notes;
}

int SaveJournal::countNotes(const std::string& tablePath) {
    const std::string path = pathFor(tablePath);
    int notes = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    Layout::Head h{};
    std::uint32_t states[Layout::kSlots] = {};
    if (::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
        std::memcmp(h.magic, Layout::kMagic, 8) == 0 && h.slots == Layout::kSlots &&
        ::pread(fd, states, sizeof states, Layout::kStates) == static_cast<ssize_t>(sizeof states)) {
        for (std::uint32_t s : states)
            if (s != 0) ++notes;
    }
    ::close(fd);
    return notes;
}

std::shared_ptr<SaveJournal> SaveJournal::attach(DbfFile& table, bool create) {
    OsFile& tf = table.osFile();
    const dev_t dev = tf.dev();
    const ino_t ino = tf.ino();
    const bool writable = !table.readOnly();
    {
        Registry& reg = registry();
        std::lock_guard<std::mutex> g(reg.mu);
        auto it = reg.journals.find({dev, ino});
        if (it != reg.journals.end()) {
            // One read-only view does not serve a writer; a writable one serves all.
            auto j = it->second.lock();
            if (j && (j->writable_ || !writable)) return j;
        }
    }
    const std::string path = pathFor(table.path());
    auto openJournal = [&]() -> std::shared_ptr<OsFile> {
        try {
            return OsFile::open(path, OpenMode{true, !writable}, EDBF_OPEN_DBF);
        } catch (const xbase::Error& e) {
            if (e.osCode == 2) return nullptr;
            throw;
        }
    };
    std::shared_ptr<OsFile> f = openJournal();
    if (!f || !journalFits(*f, table, dev, ino)) {
        if (!writable || (!f && !create)) return nullptr;
        // Made or replaced by one process at a time; the others find it done.
        bool held = tf.holds(Layout::kMakeLock, 1);
        if (!held && !tf.lock(Layout::kMakeLock, 1, LockKind::Write, true)) throw busyError(table.path());
        try {
            f = openJournal();
            if (!f || !journalFits(*f, table, dev, ino)) {
                bool stale = f != nullptr;
                f.reset();
                makeJournal(path, table, dev, ino, stale);
                f = openJournal();
                if (!f) throw tableError(xbase::EG_OPEN, EDBF_OPEN_DBF, "Open error (save journal)", path, 2);
            }
        } catch (...) {
            if (!held) tf.unlock(Layout::kMakeLock, 1);
            throw;
        }
        if (!held) tf.unlock(Layout::kMakeLock, 1);
    }
    std::shared_ptr<SaveJournal> j(new SaveJournal);
    j->file_ = f;
    j->table_ = table.sharedFile();
    j->headerLen_ = table.headerLen();
    j->recordLen_ = table.recordLen();
    j->writable_ = writable;
    j->slots_ = Layout::kSlots;
    j->slotSize_ = Layout::slotSize(table.recordLen());
    j->mapped_ = Layout::kHeader + j->slotSize_ * static_cast<std::size_t>(j->slots_);
    j->dev_ = dev;
    j->ino_ = ino;
    // Mapped through the OsFile's own descriptor: a second one, once closed, would drop
    // this process's locks on the file.
    // Read through the mapping; this process writes its own slot with writeNote (a store
    // into a mapping costs the disk a journal commit at every flush).
    void* m = f->map(j->mapped_, false);
    if (!m) throw tableError(xbase::EG_OPEN, EDBF_OPEN_DBF, "Open error (save journal)", path, osError(errno));
    j->base_ = static_cast<std::uint8_t*>(m);
    {
        Registry& reg = registry();
        std::lock_guard<std::mutex> g(reg.mu);
        reg.journals[{dev, ino}] = j;
    }
    if (writable) j->undoStopped();
    return j;
}

SaveJournal::~SaveJournal() {
    if (own_ >= 0) file_->unlock(Layout::kSlotLock + static_cast<std::uint64_t>(own_), 1);
    if (base_) ::munmap(base_, mapped_);
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.mu);
    auto it = reg.journals.find({dev_, ino_});
    if (it != reg.journals.end() && it->second.expired()) reg.journals.erase(it);
}

std::uint64_t SaveJournal::slotAt(int k) const { return Layout::kHeader + slotSize_ * static_cast<std::size_t>(k); }

SaveJournal::SlotView SaveJournal::slot(int k) const {
    std::uint8_t* s = k == own_ && !ownSlot_.empty() ? const_cast<std::uint8_t*>(ownSlot_.data()) : base_ + slotAt(k);
    return SlotView{reinterpret_cast<Layout::SlotHead*>(s),
                    reinterpret_cast<Layout::IndexNote*>(s + Layout::headSize()), s + Layout::recordAt(),
                    reinterpret_cast<Layout::Image*>(s + Layout::imagesAt(recordLen_)),
                    reinterpret_cast<Layout::After*>(s + Layout::aftersAt(recordLen_))};
}

std::uint32_t SaveJournal::state(int k) const {
    return load32(reinterpret_cast<std::uint32_t*>(base_ + Layout::kStates)[k]);
}

void SaveJournal::setState(int k, std::uint32_t v) {
    file_->writeNote(Layout::kStates + 4 * static_cast<std::uint64_t>(k), &v, sizeof v);
}

void SaveJournal::publish() {
    // The note's body first; its state only once the body is there.
    SlotView s = slot(own_);
    const std::uint64_t at = slotAt(own_);
    const std::uint32_t n = std::min<std::uint32_t>(s.head->indexes, kMaxIndexes);
    const std::uint32_t m = std::min<std::uint32_t>(s.head->images, kMaxImages);
    const std::uint32_t a = std::min<std::uint32_t>(s.head->afters, Layout::kMaxAfters);
    file_->writeNote(at, s.head, Layout::headSize());
    if (n) file_->writeNote(at + Layout::headSize(), s.indexes, sizeof(Layout::IndexNote) * n);
    file_->writeNote(at + Layout::recordAt(), s.record, recordLen_);
    if (m) file_->writeNote(at + Layout::imagesAt(recordLen_), s.images, sizeof(Layout::Image) * m);
    if (a) file_->writeNote(at + Layout::aftersAt(recordLen_), s.afters, sizeof(Layout::After) * a);
    setState(own_, 1);
}

bool SaveJournal::touches(const OsFile& index) const {
    for (int k = 0; k < slots_; ++k) {
        if (k == own_ || state(k) == 0) continue;
        SlotView s = slot(k);
        std::uint32_t n = std::min<std::uint32_t>(load32(s.head->indexes), kMaxIndexes);
        for (std::uint32_t i = 0; i < n; ++i)
            if (s.indexes[i].dev == static_cast<std::uint64_t>(index.dev()) &&
                s.indexes[i].ino == static_cast<std::uint64_t>(index.ino()))
                return true;
    }
    return false;
}

void SaveJournal::undoStopped() {
    for (int k = 0; k < slots_; ++k)
        if (k != own_ && state(k) != 0) recover(k);
}

void SaveJournal::recover(int k) {
    const std::uint64_t byte = Layout::kSlotLock + static_cast<std::uint64_t>(k);
    pid_t holder = file_->lockHolder(byte, 1);
    // The owner is alive and in the middle of its save.
    if (holder != 0 && holder == static_cast<pid_t>(load32(slot(k).head->ownerPid))) return;
    if (!writable_)
        throw corruption(table_->path(),
                         "a save cut short by a station that stopped is still to be undone; "
                         "open the table for writing to undo it");
    // Nobody holds the slot (its owner stopped), or another process is undoing it: wait
    // for that one, then look again.
    if (!file_->lock(byte, 1, LockKind::Write, holder != 0)) throw busyError(path());
    undoHeld(k);
    file_->unlock(byte, 1);
}

void SaveJournal::undoHeld(int k) {
    try {
        if (state(k) != 0) {
            rollback(k, false);
            setState(k, 0);
        }
    } catch (...) {
        file_->unlock(Layout::kSlotLock + static_cast<std::uint64_t>(k), 1);
        throw;
    }
}

void SaveJournal::claim() {
    if (own_ >= 0) return;
    for (int k = 0; k < slots_; ++k) {
        const std::uint64_t byte = Layout::kSlotLock + static_cast<std::uint64_t>(k);
        if (!file_->lock(byte, 1, LockKind::Write, false)) continue;
        undoHeld(k);  // a note left in a slot nobody held: its owner stopped
        own_ = k;
        ownSlot_.assign(slotSize_, 0);
        SlotView s = slot(k);
        s.head->ownerPid = static_cast<std::uint32_t>(::getpid());
        try {
            file_->writeNote(slotAt(k), s.head, Layout::headSize());
        } catch (...) {
            file_->unlock(byte, 1);
            own_ = -1;
            ownSlot_.clear();
            throw;
        }
        return;
    }
    throw busyError(path());
}

void SaveJournal::rollback(int k, bool owner) {
    SlotView s = slot(k);
    const std::uint32_t n = std::min<std::uint32_t>(load32(s.head->indexes), kMaxIndexes);
    const std::uint32_t images = std::min<std::uint32_t>(load32(s.head->images), kMaxImages);
    const std::uint32_t kind = s.head->kind;
    const std::uint32_t recno = s.head->recno;
    // The locks of the stopped owner, taken afresh: the append lock for a new record,
    // then each index's write lock, in the note's order (every save takes them in one
    // order). The owner of a failed save holds them already.
    bool tookAppendLock = false;
    std::vector<std::shared_ptr<OsFile>> files(n);
    std::vector<bool> locked(n, false);
    auto release = [&] {
        for (std::uint32_t i = 0; i < n; ++i)
            if (locked[i]) files[i]->unlockIndexWrite();
        if (tookAppendLock) table_->unlock(kLockBase, 1);
    };
    // A note of a station that stopped before its note was whole on disk (the power
    // failed while it went there): the save wrote nothing yet.
    if (!owner && s.head->noteHash != noteHashOf(s)) return;
    try {
        if (!owner && kind == Layout::kAppend && table_->shared() && !table_->holds(kLockBase, 1)) {
            if (!table_->lock(kLockBase, 1, LockKind::Write, true)) throw busyError(table_->path());
            tookAppendLock = true;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const Layout::IndexNote& note = s.indexes[i];
            std::string p(note.path, std::min<std::size_t>(note.pathLen, Layout::kPathMax));
            std::shared_ptr<OsFile> f = OsFile::find(p);
            if (!f) {
                try {
                    f = OsFile::open(p, OpenMode{true, false}, EDBF_OPEN_INDEX);
                } catch (const xbase::Error& e) {
                    if (e.osCode == 2) continue;  // the index is gone: nothing of it to put back
                    throw;
                }
            }
            // A file of that name that is not the one noted was built anew since.
            if (static_cast<std::uint64_t>(f->dev()) != note.dev || static_cast<std::uint64_t>(f->ino()) != note.ino)
                continue;
            if (f->readOnly())
                throw corruption(p, "a save cut short is still to be undone; open it for writing to undo it");
            files[i] = f;
            if (!owner) {
                files[i]->lockIndexWrite();
                locked[i] = true;
            }
        }
        OsFile& t = *table_;
        // Whatever happens next is on disk before the note goes: a note cleared while
        // what it undid (or kept) is not would leave half a save with nothing to undo it.
        std::vector<OsFile*> touched{&t};
        for (std::uint32_t i = 0; i < n; ++i)
            if (files[i]) touched.push_back(files[i].get());
        // A save of a station that stopped after writing all of it (its note says what
        // the files hold when it is complete, and they hold that): kept as it is.
        if (!owner && allWritten(s, files)) {
            for (std::uint32_t i = 0; i < n; ++i)
                if (files[i]) files[i]->noteIndexChange();
            t.dropRecordCache();
            syncFiles(touched);
            release();
            return;
        }
        // Each index as it was: its pages, its header, its length.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!files[i]) continue;
            OsFile& f = *files[i];
            for (std::uint32_t m = 0; m < images; ++m)
                if (s.images[m].index == i) f.writeAt(s.images[m].off, s.images[m].data, kNtxPage);
            std::uint8_t h[12];
            std::memcpy(h, s.indexes[i].header, sizeof h);
            if (!owner) {
                // Another version than the stopped station may have shown: whoever read
                // the half-written pages meanwhile (the reference runtime, which knows no
                // journal) drops them.
                ntxWr16(h + 2, static_cast<std::uint16_t>(ntxRd16(h + 2) + 2));
            }
            f.writeAt(0, h, sizeof h);
            if (s.indexes[i].oldEnd != 0 && f.size() > s.indexes[i].oldEnd) f.truncate(s.indexes[i].oldEnd);
            f.noteIndexChange();
        }
        // The record as it was, or no record.
        if (kind == Layout::kChange) {
            t.writeAt(headerLen_ + std::uint64_t(recno - 1) * recordLen_, s.record, recordLen_);
        } else if (kind == Layout::kAppend) {
            const std::uint64_t at = headerLen_ + std::uint64_t(recno - 1) * recordLen_;
            const std::uint64_t size = t.size();
            if (size > at + recordLen_ && size > s.head->oldSize + recordLen_) {
                // Someone appended after it (a program that knows no journal): the record
                // cannot go; it stays, marked deleted and blank.
                std::vector<char> blank(recordLen_, ' ');
                blank[0] = '*';
                t.writeAt(at, blank.data(), blank.size());
            } else {
                // The header first, with the count as it was, so that it never counts
                // more records than the file holds; then the file's old end.
                std::array<std::uint8_t, 32> raw{};
                if (t.readAt(0, raw.data(), raw.size()) == raw.size()) {
                    int y, m, d;
                    todayYmd(y, m, d);
                    updateHeader32(raw, raw[0], y, m, d, recno - 1, static_cast<std::uint16_t>(headerLen_),
                                   static_cast<std::uint16_t>(recordLen_));
                    t.writeAt(0, raw.data(), raw.size());
                }
                if (size > s.head->oldSize) t.truncate(s.head->oldSize);
                std::uint32_t tail = std::min<std::uint32_t>(s.head->tailLen, recordLen_);
                if (tail > 0) t.writeAt(at, s.record, tail);
            }
        }
        t.dropRecordCache();
        syncFiles(touched);
    } catch (...) {
        release();
        throw;
    }
    release();
}

bool SaveJournal::allWritten(const SlotView& s, const std::vector<std::shared_ptr<OsFile>>& files) const {
    const Layout::SlotHead& h = *s.head;
    if (h.afters > Layout::kMaxAfters) return false;
    OsFile& t = *table_;
    const std::uint64_t at = headerLen_ + std::uint64_t(h.recno - 1) * recordLen_;
    std::vector<std::uint8_t> buf(std::max<std::size_t>(recordLen_, kNtxPage));
    if (t.readAt(at, buf.data(), recordLen_) != recordLen_ || hashBytes(buf.data(), recordLen_) != h.recordHash)
        return false;
    if (h.kind == Layout::kAppend) {
        // The header counts the new record.
        std::uint8_t raw[8];
        if (t.readAt(0, raw, sizeof raw) != sizeof raw) return false;
        const std::uint32_t count = std::uint32_t(raw[4]) | std::uint32_t(raw[5]) << 8 | std::uint32_t(raw[6]) << 16 |
                                    std::uint32_t(raw[7]) << 24;
        if (count < h.recno) return false;
    }
    for (std::uint32_t a = 0; a < h.afters; ++a) {
        const Layout::After& w = s.afters[a];
        if (w.index >= files.size() || w.len > buf.size()) return false;
        if (!files[w.index]) continue;  // that index was built anew since
        if (files[w.index]->readAt(w.off, buf.data(), w.len) != w.len || hashBytes(buf.data(), w.len) != w.hash)
            return false;
    }
    return true;
}

// --- one save ------------------------------------------------------------------------

struct SaveJournal::Save::IndexJournal final : NtxFile::PageJournal {
    SaveJournal& j;
    std::uint32_t no;
    void beforeRewrite(std::uint32_t off, const std::uint8_t* page) override {
        SlotView s = j.slot(j.own_);
        std::uint32_t n = s.head->images;
        for (std::uint32_t m = 0; m < n; ++m)
            if (s.images[m].index == no && s.images[m].off == off) return;  // kept already
        if (n >= kMaxImages)
            throw tableError(xbase::EG_LIMIT, EDBF_LIMITEXCEEDED, "Save too large for its journal", j.path());
        s.images[n].index = no;
        s.images[n].off = off;
        std::memcpy(s.images[n].data, page, kNtxPage);
        store32(s.head->images, n + 1);
    }
    void beforeExtend(std::uint64_t end) override {
        Layout::IndexNote& note = j.slot(j.own_).indexes[no];
        if (note.oldEnd == 0) note.oldEnd = end;
    }
    IndexJournal(SaveJournal& jj, std::uint32_t n, NtxFile& f) : j(jj), no(n), ntx(f) {}
    NtxFile& ntx;
};

SaveJournal::Save::Save(SaveJournal& j) : j_(j) {
    if (!j_.writable_) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", j_.path());
    if (j_.saving_) throw tableError(xbase::EG_LOCK, EDBF_LOCKBUSY, "A save inside a save", j_.path());
    j_.claim();
    j_.saving_ = true;
}

SaveJournal::Save::~Save() {
    if (noted_) rollback();
    j_.saving_ = false;
}

void SaveJournal::Save::change(std::uint32_t recno, const char* before) {
    SlotView s = j_.slot(j_.own_);
    s.head->kind = Layout::kChange;
    s.head->recno = recno;
    s.head->oldSize = 0;
    s.head->tailLen = 0;
    store32(s.head->indexes, 0);
    store32(s.head->images, 0);
    s.head->afters = 0;
    std::memcpy(s.record, before, j_.recordLen_);
    noted_ = true;
}

void SaveJournal::Save::append(std::uint32_t recno, std::uint64_t oldSize, const std::string& tail) {
    SlotView s = j_.slot(j_.own_);
    s.head->kind = Layout::kAppend;
    s.head->recno = recno;
    s.head->oldSize = oldSize;
    std::size_t t = std::min<std::size_t>(tail.size(), j_.recordLen_);
    s.head->tailLen = static_cast<std::uint32_t>(t);
    std::memcpy(s.record, tail.data(), t);
    store32(s.head->indexes, 0);
    store32(s.head->images, 0);
    s.head->afters = 0;
    noted_ = true;
}

NtxFile::PageJournal* SaveJournal::Save::index(NtxFile& ntx) {
    SlotView s = j_.slot(j_.own_);
    std::uint32_t n = s.head->indexes;
    const std::string& p = ntx.path();
    if (n >= static_cast<std::uint32_t>(kMaxIndexes) || p.size() > Layout::kPathMax)
        throw tableError(xbase::EG_LIMIT, EDBF_LIMITEXCEEDED, "Save too large for its journal", j_.path());
    Layout::IndexNote& note = s.indexes[n];
    note.dev = static_cast<std::uint64_t>(ntx.osFile().dev());
    note.ino = static_cast<std::uint64_t>(ntx.osFile().ino());
    note.oldEnd = 0;
    writeNtxHeader12(ntx.header(), note.header);
    note.pathLen = static_cast<std::uint32_t>(p.size());
    std::memcpy(note.path, p.data(), p.size());
    store32(s.head->indexes, n + 1);
    indexes_.push_back(std::make_unique<IndexJournal>(j_, n, ntx));
    return indexes_.back().get();
}

void SaveJournal::Save::forgetIndexes() {
    SlotView s = j_.slot(j_.own_);
    store32(s.head->indexes, 0);
    store32(s.head->images, 0);
    indexes_.clear();
}

void SaveJournal::Save::durable(const char* record) {
    if (!noted_) return;
    // What the save will write, with a hash of each piece: after a power cut the next
    // opening keeps the save only if the files hold all of it.
    SlotView s = j_.slot(j_.own_);
    s.head->recordHash = hashBytes(record, j_.recordLen_);
    std::uint32_t a = 0;
    for (const auto& ix : indexes_) {
        ix->ntx.forEachHeld([&](std::uint32_t off, const std::uint8_t* bytes, std::size_t n) {
            if (a >= Layout::kMaxAfters)
                throw tableError(xbase::EG_LIMIT, EDBF_LIMITEXCEEDED, "Save too large for its journal", j_.path());
            s.afters[a++] = Layout::After{ix->no, off, static_cast<std::uint32_t>(n), 0, hashBytes(bytes, n)};
        });
    }
    s.head->afters = a;
    s.head->noteHash = j_.noteHashOf(s);
    j_.publish();
    j_.file_->sync();
    durable_ = true;
}

void SaveJournal::Save::end() {
    if (!noted_) return;
    if (!durable_)
        throw tableError(xbase::EG_WRITE, EDBF_WRITE, "Save written before its journal was on disk", j_.path());
    // The table and its indexes on disk together. The note stays on disk until the next
    // save's note goes there: should the power fail before, the files hold everything
    // the note says the save writes, and the next opening keeps it.
    std::vector<OsFile*> files{j_.table_.get()};
    for (const auto& ix : indexes_) files.push_back(&ix->ntx.osFile());
    syncFiles(files);
    j_.setState(j_.own_, 0);
    noted_ = false;
}

void SaveJournal::Save::rollback() {
    if (!noted_) return;
    noted_ = false;
    if (!durable_) {
        // Nothing of the save was written: the note only goes.
        j_.setState(j_.own_, 0);
        return;
    }
    try {
        j_.rollback(j_.own_, true);
        j_.setState(j_.own_, 0);
    } catch (...) {
        // Not put back (the disk refuses even that): the slot is given up with its note,
        // so that the next process to look, this one included, undoes the save.
        j_.file_->unlock(Layout::kSlotLock + static_cast<std::uint64_t>(j_.own_), 1);
        j_.own_ = -1;
    }
}

}  // namespace store
