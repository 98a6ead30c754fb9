#include "store/NtxFile.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "store/StoreError.h"

namespace store {

namespace {
constexpr std::size_t kMaxDepth = 40;  // far beyond any real tree; deeper means a loop
}

class NtxFile::ReadGuard {
public:
    explicit ReadGuard(NtxFile& f) : f_(f) { f_.beginRead(); }
    ~ReadGuard() { f_.endRead(); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    NtxFile& f_;
};

class NtxFile::WriteGuard {
public:
    // One update: under the write lock of a save's series, or under its own.
    explicit WriteGuard(NtxFile& f) : f_(f), own_(!f.updating_) {
        if (own_) f_.lockForWrite();
        f_.changed_ = false;
        f_.newFrom_ = ~0ULL;
        version_ = f_.header_.version;
        root_ = f_.header_.root;
        nextFree_ = f_.header_.nextFree;
        size_ = f_.fileSize_;
    }
    // Writes the changed pages, then the header: with the version raised by one when this
    // is the first change since the write lock was taken from the OS (on a table this
    // process has alone: every change), and whenever the root or the free list moved, so
    // that the header on disk always leads to the tree the pages now hold.
    void commit() {
        if (f_.changed_ && f_.journal_) {
            // A save: the pages stay in the cache until its journal is on disk.
            bool raise = !f_.shared() || (!f_.file_->indexVersionRaised() && !f_.headerHeld_);
            if (raise) f_.header_.version = static_cast<std::uint16_t>(f_.header_.version + 1);
            if (raise || f_.header_.root != root_ || f_.header_.nextFree != nextFree_) f_.headerHeld_ = true;
            f_.heldFrom_ = std::min(f_.heldFrom_, f_.newFrom_);
            if (f_.shared()) f_.seenChanges_ = f_.file_->noteIndexChange();
            ++f_.gen_;
        } else if (f_.changed_) {
            f_.writeDirty();
            bool raise = !f_.shared() || !f_.file_->indexVersionRaised();
            if (raise) f_.header_.version = static_cast<std::uint16_t>(f_.header_.version + 1);
            if (raise || f_.header_.root != root_ || f_.header_.nextFree != nextFree_) {
                std::uint8_t h[12];
                writeNtxHeader12(f_.header_, h);
                f_.file_->writeAt(0, h, sizeof h);
                // Only once it is on disk: should the write fail, the next change tries again.
                if (raise && f_.shared()) f_.file_->noteIndexVersionRaised();
            }
            if (f_.shared()) f_.seenChanges_ = f_.file_->noteIndexChange();
            ++f_.gen_;
        }
        done_ = true;
    }
    ~WriteGuard() {
        if (!done_) {
            // Half-made changes never reach the file from the cache, and the header this
            // index goes by stays the one on disk.
            f_.dropCache();
            f_.header_.version = version_;
            f_.header_.root = root_;
            f_.header_.nextFree = nextFree_;
            f_.fileSize_ = size_;
            // Pages added for nothing go again; in a save, the journal puts back the rest.
            if (!f_.journal_ && f_.newFrom_ != ~0ULL) {
                try {
                    f_.file_->truncate(f_.newFrom_);
                } catch (...) {
                    // the pages stay unused at the end of the file
                }
            }
        }
        f_.newFrom_ = ~0ULL;
        if (own_) {
            f_.unlockForWrite(done_);
            f_.evict();
        }
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    NtxFile& f_;
    bool own_;
    bool done_ = false;
    std::uint16_t version_ = 0;
    std::uint32_t root_ = 0, nextFree_ = 0;  // as on disk when the update began
    std::uint64_t size_ = 0;
};

bool NtxFile::takeWriteLock() {
    if (file_->readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", path());
    std::uint64_t hold = shared() ? file_->lockIndexWrite() : 0;
    writing_ = true;
    try {
        // Unless the lock was held all along since this index last read the header.
        if (shared() && hold != checkedHold_) {
            if (stopped_ && stopped_->touches(*file_)) {
                unlockForWrite(false);
                return false;
            }
            checkHeader();
        }
    } catch (...) {
        if (writing_) unlockForWrite(false);
        throw;
    }
    return true;
}

void NtxFile::lockForWrite() {
    for (int tries = 0; !takeWriteLock(); ++tries) {
        if (tries > 2) throw corruption(path(), "a save cut short elsewhere could not be undone");
        stopped_->undo();
    }
}

void NtxFile::unlockForWrite(bool kept) {
    writing_ = false;
    if (shared()) {
        std::uint64_t hold = file_->unlockIndexWrite();
        // This index knows the header it just wrote; others in this process do not.
        checkedHold_ = kept ? hold : ~0ULL;
    }
}

bool NtxFile::beginUpdates() {
    if (!takeWriteLock()) return false;
    updating_ = true;
    heldFrom_ = ~0ULL;
    headerHeld_ = false;
    return true;
}

void NtxFile::forEachHeld(const std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)>& f) const {
    // Pages new to the file first, as in writeDirty; the header last.
    for (int pass = 0; pass < 2; ++pass)
        for (const Page* p : dirty_)
            if ((p->off >= heldFrom_) == (pass == 0)) f(static_cast<std::uint32_t>(p->off), p->data, kNtxPage);
    if (headerHeld_) {
        std::uint8_t h[12];
        writeNtxHeader12(header_, h);
        f(0, h, sizeof h);
    }
}

void NtxFile::writeHeld() {
    forEachHeld([&](std::uint32_t off, const std::uint8_t* bytes, std::size_t n) { file_->writeAt(off, bytes, n); });
    for (Page* p : dirty_) p->dirty = false;
    dirty_.clear();
    if (headerHeld_) {
        if (shared()) file_->noteIndexVersionRaised();
        headerHeld_ = false;
    }
    heldFrom_ = ~0ULL;
}

void NtxFile::endUpdates(bool restored) {
    updating_ = false;
    journal_ = nullptr;
    if (!dirty_.empty() || headerHeld_) {
        // Held changes never written (the save failed before): they never reach the file.
        restored = true;
        dirty_.clear();
        headerHeld_ = false;
    }
    if (restored) {
        // The file was put back behind this index's back: its header is read again, and
        // the other indexes of this process on the file are told.
        try {
            if (shared()) file_->noteIndexChange();
            reload();
        } catch (...) {
            // the next operation reads the header again anyway
        }
    }
    unlockForWrite(!restored);
    evict();
}

std::unique_ptr<NtxFile> NtxFile::open(const std::string& path, OpenMode mode) {
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->file_ = OsFile::open(path, mode, EDBF_OPEN_INDEX);
    f->cache_.setLimit(mode.shared ? 12288 : 16384);
    if (f->shared()) f->file_->lockIndexRead();
    try {
        f->reload();
    } catch (...) {
        if (f->shared()) f->file_->unlockIndexRead();
        throw;
    }
    if (f->shared()) f->file_->unlockIndexRead();
    return f;
}

namespace {
// An empty index: its header and one empty root page.
void writeEmptyIndex(OsFile& f, const NtxHeader& header) {
    NtxHeader h = header;
    h.root = kNtxPage;
    h.nextFree = 0;
    h.version = 1;
    std::uint8_t buf[2 * kNtxPage];
    writeNtxHeader(h, buf);
    NtxPageLayout L{h.maxItem, h.keySize, h.itemSize};
    L.init(buf + kNtxPage);
    f.writeAt(0, buf, sizeof buf);
}
}  // namespace

std::unique_ptr<NtxFile> NtxFile::create(const std::string& path, const NtxHeader& header, bool shared) {
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->file_ = OsFile::create(path, EDBF_CREATE_INDEX, shared);
    f->cache_.setLimit(shared ? 12288 : 16384);
    if (shared) f->file_->lockIndexWrite();
    try {
        f->file_->truncate(0);
        writeEmptyIndex(*f->file_, header);
        if (shared) f->file_->noteIndexChange();  // other indexes of this process on it
        f->reload();
    } catch (...) {
        if (shared) f->file_->unlockIndexWrite();
        throw;
    }
    if (shared) f->file_->unlockIndexWrite();
    return f;
}

std::unique_ptr<NtxFile> NtxFile::createBeside(const std::string& path, const NtxHeader& header) {
    // Not over a table, nor over a file another process has open (a table or an index in
    // use): a build is put in place by renaming, which no lock of theirs would stop.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dbf") throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (a table)", path, 5);
    if (OsFile::find(path)) {
        throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (file in use)", path, 32);
    } else {
        try {
            OsFile::open(path, OpenMode{false, false}, EDBF_OPEN_INDEX);  // released at once
        } catch (const xbase::Error& e) {
            if (e.osCode == 32)
                throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (file in use)", path, 32);
        }
    }
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->file_ = OsFile::createBeside(path, EDBF_CREATE_INDEX);
    f->target_ = path;
    f->cache_.setLimit(16384);
    writeEmptyIndex(*f->file_, header);
    f->reload();
    return f;
}

bool NtxFile::install(bool replace, bool shared) {
    if (target_.empty()) return true;
    const std::string built = file_->path();
    if (replace) {
        if (::rename(built.c_str(), target_.c_str()) != 0)
            throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error", target_, errno == EACCES ? 5 : 31);
    } else {
        // link() puts it there only where no file is: another station's index stays.
        int rc = ::link(built.c_str(), target_.c_str());
        int err = errno;
        ::unlink(built.c_str());
        if (rc != 0) {
            if (err == EEXIST) return false;
            throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error", target_, err == EACCES ? 5 : 31);
        }
    }
    file_->renamed(target_);
    target_.clear();
    if (shared) {
        file_->share();
        cache_.setLimit(12288);
    }
    return true;
}

void NtxFile::replaceFile(std::shared_ptr<OsFile> built) {
    if (::rename(built->path().c_str(), path().c_str()) != 0)
        throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error", path(), errno == EACCES ? 5 : 31);
    built->renamed(path());
    file_ = std::move(built);
    checkedHold_ = ~0ULL;
    reload();
}

NtxFile::~NtxFile() {
    // Built beside its name and never put in place: the new file goes.
    if (!target_.empty() && file_) ::unlink(file_->path().c_str());
}

void NtxFile::reload() {
    std::uint8_t h[kNtxPage];
    if (file_->readAt(0, h, kNtxPage) < static_cast<std::size_t>(kNtxPage))
        throw corruption(path(), "index file shorter than its header");
    seenChanges_ = file_->indexChanges();
    header_ = parseNtxHeader(h, path());
    layout_ = NtxPageLayout{header_.maxItem, header_.keySize, header_.itemSize};
    fileSize_ = file_->size();
    if (header_.root + std::uint64_t(kNtxPage) > fileSize_)
        throw corruption(path(), "root page beyond the end of the file");
    dropCache();
}

void NtxFile::sync() { file_->sync(); }

namespace {
// Unsigned byte comparison, eight bytes at a time (keys are short; a library call per
// comparison costs more than the comparison).
inline int compareBytes(const std::uint8_t* a, const std::uint8_t* b, int n) {
    while (n >= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        a += 8;
        b += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}
}  // namespace

int NtxFile::compare(const std::uint8_t* stored, const std::uint8_t* key, int len) const {
    int r = compareBytes(stored, key, len);
    return header_.descend ? -r : r;
}

void NtxFile::beginRead() {
    if (readDepth_++ > 0 || writing_ || !shared()) return;
    for (int tries = 0;; ++tries) {
        bool locked = false;
        try {
            std::uint64_t hold = file_->lockIndexRead();
            locked = true;
            if (hold == checkedHold_) return;  // the lock was held all along: nothing changed
            if (stopped_ && stopped_->touches(*file_)) {
                // Half-written pages of a station that stopped: undone before anything is read.
                file_->unlockIndexRead();
                locked = false;
                if (tries > 2) throw corruption(path(), "a save cut short elsewhere could not be undone");
                stopped_->undo();
                continue;
            }
            checkHeader();
            checkedHold_ = hold;
            return;
        } catch (...) {
            --readDepth_;
            if (locked) file_->unlockIndexRead();
            throw;
        }
    }
}

void NtxFile::endRead() {
    if (readDepth_ > 0) --readDepth_;
    if (readDepth_ > 0 || writing_) return;
    if (shared()) file_->unlockIndexRead();
    evict();
}

void NtxFile::checkHeader() {
    std::uint8_t h[12];
    if (file_->readAt(0, h, sizeof h) < sizeof h) throw corruption(path(), "index file shorter than its header");
    std::uint16_t type = ntxRd16(h), version = ntxRd16(h + 2);
    std::uint32_t root = ntxRd32(h + 4), next = ntxRd32(h + 8);
    std::uint64_t changes = file_->indexChanges();
    if (type == header_.type && version == header_.version && root == header_.root && next == header_.nextFree &&
        changes == seenChanges_)
        return;
    // Another process, or another index of this one, changed the index: nothing cached
    // can be trusted.
    if (root < kNtxPage || root % kNtxPage || next % kNtxPage)
        throw corruption(path(), "bad root or free page pointer");
    header_.type = type;
    header_.version = version;
    header_.root = root;
    header_.nextFree = next;
    seenChanges_ = changes;
    fileSize_ = file_->size();
    dropCache();
}

void NtxFile::dropCache() {
    dirty_.clear();
    cache_.clear();
    ++gen_;
}

void NtxFile::evict() { cache_.trim(); }

NtxFile::Page& NtxFile::load(std::uint32_t off, bool check) {
    if (Page* hit = cache_.find(off)) return *hit;
    if (off < kNtxPage || off % kNtxPage) throw corruption(path(), "bad page pointer");
    if (off + std::uint64_t(kNtxPage) > fileSize_) {
        fileSize_ = file_->size();
        if (off + std::uint64_t(kNtxPage) > fileSize_) throw corruption(path(), "page beyond the end of the file");
    }
    // Callers hold only the page they loaded last, so an older one may make room.
    Page* p = cache_.insert(off, !writing_);
    if (file_->readAt(off, p->data, kNtxPage) < static_cast<std::size_t>(kNtxPage)) {
        cache_.erase(p);
        throw corruption(path(), "page cut short");
    }
    if (check) {
        std::string err = layout_.check(p->data, fileSize_);
        if (!err.empty()) {
            cache_.erase(p);
            throw corruption(path(), err + " at offset " + std::to_string(off));
        }
    }
    return *p;
}

const std::uint8_t* NtxFile::pageAt(std::uint32_t off) { return load(off).data; }

std::uint8_t* NtxFile::writable(std::uint32_t off) { return writable(load(off)); }

std::uint8_t* NtxFile::writable(Page& p) {
    if (!p.dirty) {
        // A page the file already holds: the journal keeps it as it is first.
        if (journal_ && p.off < newFrom_) journal_->beforeRewrite(p.off, p.data);
        dirty_.push_back(&p);
    }
    p.dirty = true;
    changed_ = true;
    return p.data;
}

std::uint32_t NtxFile::allocPage() {
    std::uint32_t off;
    if (header_.nextFree) {
        off = header_.nextFree;
        Page& p = load(off, false);  // free pages may hold junk; only the link matters
        std::uint16_t s0 = ntxRd16(p.data + 2);
        std::uint32_t link = s0 + 4 <= kNtxPage ? ntxRd32(p.data + s0) : 0;
        if (link % kNtxPage || link + std::uint64_t(kNtxPage) > fileSize_ || link == off) link = 0;
        header_.nextFree = link;
        if (!p.dirty) {
            if (journal_) journal_->beforeRewrite(off, p.data);
            dirty_.push_back(&p);
        }
        layout_.init(p.data);
        p.dirty = true;
    } else {
        // Another process may have made the file longer since this one looked.
        if (shared()) fileSize_ = std::max(fileSize_, file_->size());
        std::uint64_t end = (fileSize_ + kNtxPage - 1) / kNtxPage * kNtxPage;
        if (end + kNtxPage > 0xFFFFFFFFULL)
            throw tableError(xbase::EG_LIMIT, EDBF_LIMITEXCEEDED, "Index file too large", path());
        off = static_cast<std::uint32_t>(end);
        if (newFrom_ == ~0ULL) {
            if (journal_) journal_->beforeExtend(end);
            newFrom_ = end;
        }
        fileSize_ = end + kNtxPage;
        Page* p = cache_.insert(off, false);
        layout_.init(p->data);
        p->dirty = true;
        dirty_.push_back(p);
    }
    changed_ = true;
    return off;
}

void NtxFile::freePage(std::uint32_t off) {
    std::uint8_t* p = writable(off);
    layout_.init(p);
    layout_.setChild(p, 0, header_.nextFree);
    header_.nextFree = off;
}

void NtxFile::writeDirty() {
    // Pages new to the file first: should the disk be full, no page the file held has
    // been rewritten yet, so no key of an earlier record is lost.
    for (Page* p : dirty_)
        if (p->off >= newFrom_) file_->writeAt(p->off, p->data, kNtxPage);
    for (Page* p : dirty_)
        if (p->off < newFrom_) file_->writeAt(p->off, p->data, kNtxPage);
    for (Page* p : dirty_) p->dirty = false;
    dirty_.clear();
}

// --- navigation ------------------------------------------------------------------

bool NtxFile::settle(Cursor& c) {
    const Step& s = c.path.back();
    const std::uint8_t* d = load(s.page).data;
    c.key.assign(reinterpret_cast<const char*>(layout_.key(d, s.idx)), header_.keySize);
    c.recno = layout_.recno(d, s.idx);
    c.gen = gen_;
    return true;
}

bool NtxFile::climbNext(Cursor& c) {
    c.path.pop_back();
    while (!c.path.empty()) {
        const Step& s = c.path.back();
        if (s.idx < NtxPageLayout::count(load(s.page).data)) return settle(c);
        c.path.pop_back();
    }
    c.recno = 0;
    return false;
}

bool NtxFile::climbPrev(Cursor& c) {
    c.path.pop_back();
    while (!c.path.empty()) {
        Step& s = c.path.back();
        if (s.idx > 0) {
            --s.idx;
            return settle(c);
        }
        c.path.pop_back();
    }
    c.recno = 0;
    return false;
}

bool NtxFile::descendLeft(Cursor& c, std::uint32_t page) {
    for (;;) {
        if (c.path.size() >= kMaxDepth) throw corruption(path(), "index tree too deep");
        const std::uint8_t* d = load(page).data;
        c.path.push_back({page, 0});
        if (layout_.leaf(d)) {
            if (NtxPageLayout::count(d) > 0) return settle(c);
            return climbNext(c);
        }
        page = layout_.child(d, 0);
    }
}

bool NtxFile::descendRight(Cursor& c, std::uint32_t page) {
    for (;;) {
        if (c.path.size() >= kMaxDepth) throw corruption(path(), "index tree too deep");
        const std::uint8_t* d = load(page).data;
        int n = NtxPageLayout::count(d);
        if (layout_.leaf(d)) {
            c.path.push_back({page, n - 1});
            if (n > 0) return settle(c);
            return climbPrev(c);
        }
        c.path.push_back({page, n});
        page = layout_.child(d, n);
    }
}

bool NtxFile::lowerBound(Cursor& c, const std::uint8_t* key, int len, bool strict) {
    c.path.clear();
    std::uint32_t page = header_.root;
    for (;;) {
        if (c.path.size() >= kMaxDepth) throw corruption(path(), "index tree too deep");
        const std::uint8_t* d = load(page).data;
        // The binary search touches lines all over the page: ask for all of them at once
        // rather than waiting for each in turn.
        for (int i = 0; i < kNtxPage; i += 64) __builtin_prefetch(d + i);
        int lo = 0, hi = NtxPageLayout::count(d);
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            int r = compare(layout_.key(d, mid), key, len);
            if (strict ? r > 0 : r >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        c.path.push_back({page, lo});
        if (layout_.leaf(d)) {
            if (lo < NtxPageLayout::count(d)) return settle(c);
            return climbNext(c);
        }
        page = layout_.child(d, lo);
    }
}

bool NtxFile::nextRaw(Cursor& c) {
    Step s = c.path.back();
    const std::uint8_t* d = load(s.page).data;
    if (!layout_.leaf(d)) {
        c.path.back().idx = s.idx + 1;
        return descendLeft(c, layout_.child(d, s.idx + 1));
    }
    if (s.idx + 1 < NtxPageLayout::count(d)) {
        c.path.back().idx = s.idx + 1;
        return settle(c);
    }
    return climbNext(c);
}

bool NtxFile::prevRaw(Cursor& c) {
    Step s = c.path.back();
    const std::uint8_t* d = load(s.page).data;
    if (!layout_.leaf(d)) return descendRight(c, layout_.child(d, s.idx));
    if (s.idx > 0) {
        c.path.back().idx = s.idx - 1;
        return settle(c);
    }
    return climbPrev(c);
}

bool NtxFile::first(Cursor& c) {
    ReadGuard g(*this);
    c.path.clear();
    return descendLeft(c, header_.root);
}

bool NtxFile::last(Cursor& c) {
    ReadGuard g(*this);
    c.path.clear();
    return descendRight(c, header_.root);
}

bool NtxFile::seek(Cursor& c, const std::uint8_t* key, int len, bool findLast) {
    ReadGuard g(*this);
    if (len > header_.keySize) len = header_.keySize;
    if (!findLast) return lowerBound(c, key, len, false);
    bool ok = lowerBound(c, key, len, true) ? prevRaw(c) : (c.path.clear(), descendRight(c, header_.root));
    if (ok && compare(reinterpret_cast<const std::uint8_t*>(c.key.data()), key, len) == 0) return true;
    return lowerBound(c, key, len, false);
}

bool NtxFile::seekAfter(Cursor& c, const std::uint8_t* key, int len) {
    ReadGuard g(*this);
    if (len > header_.keySize) len = header_.keySize;
    return lowerBound(c, key, len, true);
}

bool NtxFile::locate(Cursor& c, const std::uint8_t* key, std::uint32_t recno) {
    ReadGuard g(*this);
    if (!lowerBound(c, key, header_.keySize, false)) return false;
    for (;;) {
        if (compare(reinterpret_cast<const std::uint8_t*>(c.key.data()), key, header_.keySize) != 0) break;
        if (c.recno == recno) return true;
        if (!nextRaw(c)) break;
    }
    c.recno = 0;
    return false;
}

bool NtxFile::refind(Cursor& c) {
    Cursor tmp;
    if (!locate(tmp, reinterpret_cast<const std::uint8_t*>(c.key.data()), c.recno)) return false;
    c = std::move(tmp);
    return true;
}

bool NtxFile::next(Cursor& c) {
    ReadGuard g(*this);
    if (!c.valid()) return false;
    if (c.gen != gen_ && !refind(c)) {
        // The entry is gone: the first one after its key.
        std::string key = c.key;
        return lowerBound(c, reinterpret_cast<const std::uint8_t*>(key.data()), header_.keySize, true);
    }
    return nextRaw(c);
}

bool NtxFile::prev(Cursor& c) {
    ReadGuard g(*this);
    if (!c.valid()) return false;
    if (c.gen != gen_ && !refind(c)) {
        // The entry is gone: the one before the first at or after its key, or the last.
        std::string key = c.key;
        if (!lowerBound(c, reinterpret_cast<const std::uint8_t*>(key.data()), header_.keySize, false)) {
            c.path.clear();
            return descendRight(c, header_.root);
        }
    }
    return prevRaw(c);
}

// --- updates ---------------------------------------------------------------------

bool NtxFile::update(const std::uint8_t* oldKey, const std::uint8_t* newKey, std::uint32_t recno) {
    WriteGuard g(*this);
    bool ok = true;
    if (oldKey) ok = removeEntry(oldKey, recno);
    if (newKey) {
        bool add = true;
        if (header_.unique) {
            Cursor c;
            add = !(lowerBound(c, newKey, header_.keySize, false) &&
                    compare(reinterpret_cast<const std::uint8_t*>(c.key.data()), newKey, header_.keySize) == 0);
        }
        if (add) insertEntry(newKey, recno);
    }
    g.commit();
    return ok;
}

void NtxFile::insertEntry(const std::uint8_t* key, std::uint32_t recno) {
    const int ks = header_.keySize;
    const int M = header_.maxItem;
    Step path[kMaxDepth];
    // The pages of the path, found once: nothing is evicted while an update holds the
    // write lock, so they stay where they are until it ends.
    Page* pages[kMaxDepth];
    int depth = 0;
    std::uint32_t page = header_.root;
    for (;;) {
        if (depth >= static_cast<int>(kMaxDepth)) throw corruption(this->path(), "index tree too deep");
        Page& pg = load(page);
        pages[depth] = &pg;
        const std::uint8_t* d = pg.data;
        // As in lowerBound: every line of the page at once, not one miss per probe.
        for (int i = 0; i < kNtxPage; i += 64) __builtin_prefetch(d + i);
        int lo = 0, hi = NtxPageLayout::count(d);
        while (lo < hi) {  // after every equal key
            int mid = (lo + hi) / 2;
            if (compare(layout_.key(d, mid), key, ks) > 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        path[depth++] = {page, lo};
        if (layout_.leaf(d)) break;
        page = layout_.child(d, lo);
    }

    // An entry on its way up: key, record number and the subtree before it, packed as
    // the page items are (child, record number, key).
    const std::size_t is = static_cast<std::size_t>(ks) + 8;
    std::uint8_t carry[kNtxMaxKey + 8];
    ntxWr32(carry, 0);
    ntxWr32(carry + 4, recno);
    std::memcpy(carry + 8, key, static_cast<std::size_t>(ks));
    // A full page and the entry going in: at most a page's worth of items plus one.
    std::uint8_t all[kNtxPage + kNtxMaxKey + 8];
    for (int level = depth - 1; level >= 0; --level) {
        int i = path[level].idx;
        std::uint8_t* d = writable(*pages[level]);
        int n = NtxPageLayout::count(d);
        if (n < M) {
            layout_.insertAt(d, i, carry + 8, ntxRd32(carry + 4), ntxRd32(carry));
            return;
        }
        // Split: the lower half goes to a new page, the middle key moves up.
        if (static_cast<std::size_t>(n + 1) * is > sizeof all)
            throw corruption(this->path(), "page holds more keys than allowed");
        std::uint8_t* at = all;
        for (int j = 0; j < n; ++j, at += is) {
            if (j == i) {
                std::memcpy(at, carry, is);
                at += is;
            }
            std::memcpy(at, layout_.item(d, j), is);
        }
        if (i >= n) std::memcpy(at, carry, is);
        std::uint32_t rightmost = layout_.child(d, n);
        int total = n + 1;
        int mid = total / 2;
        auto entry = [&](int j) { return all + static_cast<std::size_t>(j) * is; };
        std::uint32_t newPg = allocPage();
        std::uint8_t* nd = writable(newPg);
        layout_.fill(nd, entry(0), mid, is);
        layout_.setChild(nd, mid, ntxRd32(entry(mid)));
        layout_.fill(d, entry(mid + 1), total - mid - 1, is);
        layout_.setChild(d, total - mid - 1, rightmost);
        std::memcpy(carry, entry(mid), is);
        ntxWr32(carry, newPg);
    }
    // The root was split: a new root holds the middle key.
    std::uint32_t oldRoot = path[0].page;
    std::uint32_t nr = allocPage();
    std::uint8_t* rd = writable(nr);
    layout_.insertAt(rd, 0, carry + 8, ntxRd32(carry + 4), ntxRd32(carry));
    layout_.setChild(rd, 1, oldRoot);
    header_.root = nr;
}

bool NtxFile::removeEntry(const std::uint8_t* key, std::uint32_t recno) {
    const int ks = header_.keySize;
    Cursor c;
    if (!lowerBound(c, key, ks, false)) return false;
    for (;;) {
        if (compare(reinterpret_cast<const std::uint8_t*>(c.key.data()), key, ks) != 0) return false;
        if (c.recno == recno) break;
        if (!nextRaw(c)) return false;
    }
    std::vector<Step> path = c.path;
    std::uint32_t pg = path.back().page;
    int idx = path.back().idx;
    const std::uint8_t* d = load(pg).data;
    if (!layout_.leaf(d)) {
        // An entry in a branch page is replaced by its predecessor, the last entry of the
        // subtree before it, which is taken out of its leaf.
        std::uint32_t ch = layout_.child(d, idx);
        for (;;) {
            if (path.size() >= kMaxDepth) throw corruption(this->path(), "index tree too deep");
            const std::uint8_t* cd = load(ch).data;
            int n = NtxPageLayout::count(cd);
            if (layout_.leaf(cd)) {
                path.push_back({ch, n - 1});
                break;
            }
            path.push_back({ch, n});
            ch = layout_.child(cd, n);
        }
        Step leaf = path.back();
        if (leaf.idx < 0) throw corruption(this->path(), "empty leaf page");
        std::uint8_t* ld = writable(leaf.page);
        std::string pk(reinterpret_cast<const char*>(layout_.key(ld, leaf.idx)), ks);
        std::uint32_t pr = layout_.recno(ld, leaf.idx);
        layout_.removeAt(ld, leaf.idx);
        layout_.setEntry(writable(pg), idx, reinterpret_cast<const std::uint8_t*>(pk.data()), pr);
    } else {
        layout_.removeAt(writable(pg), idx);
    }
    fixUnderflow(path);
    return true;
}

void NtxFile::fixUnderflow(std::vector<Step>& path) {
    // A page is mended only once it is down to a quarter: a page just split holds half,
    // and mending at half would merge it back at the next delete and split it again at
    // the next insert. Readers ask for no minimum fill.
    const int half = std::max(1, header_.halfPage / 2);
    const int M = header_.maxItem;
    int level = static_cast<int>(path.size()) - 1;
    while (level > 0) {
        std::uint32_t pg = path[level].page;
        int n = NtxPageLayout::count(load(pg).data);
        if (n >= half) return;
        std::uint32_t parent = path[level - 1].page;
        int pi = path[level - 1].idx;
        std::uint8_t* q = writable(parent);
        int qn = NtxPageLayout::count(q);
        if (pi > qn || layout_.child(q, pi) != pg)
            throw corruption(this->path(), "branch page does not point at its child");
        if (qn == 0) return;  // nothing to balance with
        bool useLeft = pi > 0;
        int si = useLeft ? pi - 1 : pi;
        std::uint32_t sib = layout_.child(q, useLeft ? pi - 1 : pi + 1);
        std::uint8_t* s = writable(sib);
        std::uint8_t* p = writable(pg);
        int sn = NtxPageLayout::count(s);
        if (sn > half) {
            // Borrow one key through the separator.
            if (useLeft) {
                std::uint32_t sRight = layout_.child(s, sn);
                layout_.insertAt(p, 0, layout_.key(q, si), layout_.recno(q, si), sRight);
                std::uint32_t c2 = layout_.child(s, sn - 1);
                layout_.setEntry(q, si, layout_.key(s, sn - 1), layout_.recno(s, sn - 1));
                layout_.removeAt(s, sn - 1);
                layout_.setChild(s, sn - 1, c2);
            } else {
                std::uint32_t pRight = layout_.child(p, n);
                layout_.insertAt(p, n, layout_.key(q, si), layout_.recno(q, si), pRight);
                layout_.setChild(p, n + 1, layout_.child(s, 0));
                layout_.setEntry(q, si, layout_.key(s, 0), layout_.recno(s, 0));
                layout_.removeAt(s, 0);
            }
            return;
        }
        // Merge the two pages and the separator into the left one.
        std::uint32_t leftPg = useLeft ? sib : pg, rightPg = useLeft ? pg : sib;
        std::uint8_t* L = useLeft ? s : p;
        std::uint8_t* R = useLeft ? p : s;
        int ln = NtxPageLayout::count(L), rn = NtxPageLayout::count(R);
        if (ln + rn + 1 > M) return;  // cannot happen in a sound tree; leave it underfull
        layout_.insertAt(L, ln, layout_.key(q, si), layout_.recno(q, si), layout_.child(L, ln));
        for (int j = 0; j < rn; ++j)
            layout_.insertAt(L, ln + 1 + j, layout_.key(R, j), layout_.recno(R, j), layout_.child(R, j));
        layout_.setChild(L, ln + 1 + rn, layout_.child(R, rn));
        layout_.setChild(q, si + 1, leftPg);
        layout_.removeAt(q, si);
        freePage(rightPg);
        --level;
    }
    std::uint32_t root = path[0].page;
    const std::uint8_t* rd = load(root).data;
    if (NtxPageLayout::count(rd) == 0 && !layout_.leaf(rd)) {
        header_.root = layout_.child(rd, 0);
        freePage(root);
    }
}

}  // namespace store
