/*
 * Implements a work area over one table file. It keeps a position (record number, end and start
 * flags, and a cursor into the controlling index), one record buffer, the open indexes and the
 * relations to child tables. Reads take the record straight from the file until something is
 * written. The first write makes the area hot: the record is copied into buf_ and its index keys
 * are noted. The change is written when the area goes cold, which happens on any move, lock
 * change, flush, commit or close. When the table is journaled, saveWithKeys writes the record
 * together with its index keys under the save journal and the indexes' write locks; otherwise the
 * record alone is written.
 */
#include "store/Table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <thread>

#include "ports/Paths.h"
#include "store/FieldCodec.h"
#include "store/LockWait.h"
#include "store/NtxBuilder.h"
#include "store/ParallelSync.h"
#include "store/SaveJournal.h"
#include "store/StoreError.h"
#include "store/TableReplace.h"

namespace store {

// The dot is looked for only in the last part of the path, so a dotted folder does not count:
// "old.v/wdata" still becomes "old.v/wdata.dbf".
std::string resolveFile(const std::string& name, const char* ext) {
    std::string p = ports::toNativeSeparators(name);
    auto slash = p.find_last_of('/');
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    if (base.find('.') == std::string::npos) p += ext;
    return ports::resolvePath(p);
}

// Takes the last path part up to its first dot, in upper case: "/x/wdata.dbf" gives "WDATA".
std::string aliasOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return base;
}

namespace {
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::unique_ptr<Table> Table::open(const std::string& name, OpenMode mode, std::string alias) {
    std::unique_ptr<Table> t(new Table);
    std::string path = resolveFile(name, ".dbf");
    // A pack killed between its renames is finished before the table is read.
    finishInterruptedReplace(path);
    t->dbf_ = DbfFile::open(path, mode);
    t->alias_ = alias.empty() ? aliasOf(path) : upper(std::move(alias));
    // buf_ holds exactly one record; ensureRecord, setEof and goHot all work in it.
    t->buf_.resize(t->dbf_->recordLen());
    // Saves another process left half done are undone before anything is read.
    if (!mode.readOnly) {
        // With create false, an existing journal is joined and any stopped saves are undone, but
        // no journal is made on open; requireJournal makes one at the first journaled write.
        t->journal_ = SaveJournal::attach(*t->dbf_, false);
        // The count read at open may include an append that was just taken back.
        if (t->journal_) t->dbf_->rereadCount();
    }
    // goTop reads the first record only after any cut-short saves have been undone, so a
    // half-written record is never shown.
    t->goTop();
    return t;
}

void Table::attachJournal() {
    if (journal_) return;
    // The flush runs first so that records gathered in memory are in the file before the journal
    // can undo saves over them.
    if (!dbf_->readOnly()) dbf_->flush();  // records gathered so far are in the file first
    try {
        journal_ = SaveJournal::attach(*dbf_, !dbf_->readOnly());
        if (journal_) dbf_->rereadCount();  // an append taken back is counted no more
    } catch (const xbase::Error&) {
        // Reads go on; the first write tries again and reports it.
        if (dbf_->readOnly()) throw;
    }
}

SaveJournal& Table::requireJournal() {
    if (!journal_) journal_ = SaveJournal::attach(*dbf_, true);
    // Throws when attach makes no journal, so a journaled save never runs without one.
    if (!journal_) throw tableError(xbase::EG_CREATE, EDBF_CREATE_DBF, "Create error (save journal)", dbf_->path());
    return *journal_;
}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // Nothing can be reported from a destructor; close() explicitly to see errors.
    }
}

void Table::close() {
    if (!dbf_) return;
    // Each step runs even when an earlier step fails. Only the first failure is kept, and it is
    // thrown once the table file, indexes and journal are all released.
    std::exception_ptr failure;
    try {
        // The pending change is written before the indexes are synced and dropped, because saving
        // it needs them.
        goCold();
    } catch (...) {
        failure = std::current_exception();
    }
    relations_.clear();
    for (Order& o : orders_) {
        try {
            if (dbf_->hardCommit && !dbf_->readOnly()) o.ntx->sync();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    orders_.clear();
    // The journal is released before the table file is closed.
    journal_.reset();
    try {
        dbf_->close();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    dbf_.reset();
    if (failure) std::rethrow_exception(failure);
}

// --- indexes -----------------------------------------------------------------------

int Table::addIndex(const std::string& name, KeyCompiler* general) {
    goCold();  // a change begun without this index is written without it
    std::string path = resolveFile(name, ".ntx");
    // The journal is attached before the index opens so the index can be given it for stopped
    // saves. Here journal_ may still be null if attaching failed on a writable table.
    attachJournal();
    Order o;
    o.ntx = NtxFile::open(path, OpenMode{shared(), dbf_->readOnly()});
    o.ntx->watchStoppedSaves(journal_.get());
    const NtxHeader& h = o.ntx->header();
    // Indexes with a FOR condition are refused outright: saveWithKeys adds every record to every
    // index it changes.
    if (!h.forExpr.empty())
        throw tableError(xbase::EG_UNSUPPORTED, EDBF_UNSUPPORTED, "Index with a FOR condition not supported", path);
    o.key = compileKey(h.keyExpr, *dbf_, alias_, general);
    // A key expression that no longer compiles to the stored key size would misread every entry.
    // For example, a header of 21 bytes against a key of 20 is reported as corruption.
    if (o.key->length() != h.keySize)
        throw corruption(path, "key length " + std::to_string(h.keySize) + " does not match " + h.keyExpr + " (" +
                                   std::to_string(o.key->length()) + ")");
    orders_.push_back(std::move(o));
    // A new index becomes the controlling order only when the area had none; the cursor is cleared
    // because it may belong to another index.
    if (order_ == 0) order_ = 1;
    cursor_.recno = 0;
    return static_cast<int>(orders_.size());
}

int Table::createIndex(const std::string& name, const std::string& keyExpr, KeyCompiler* general, bool unique) {
    // Returns the order just made: createIndexes leaves order_ on the last index it added.
    createIndexes({IndexRequest{name, keyExpr, unique}}, general);
    return order_;
}

void Table::createIndexes(const std::vector<IndexRequest>& requests, KeyCompiler* general) {
    goCold();
    if (requests.empty()) return;
    if (dbf_->readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", dbf_->path());
    attachJournal();
    std::vector<Order> fresh;
    for (const IndexRequest& r : requests) {
        std::string path = resolveFile(r.file, ".ntx");
        Order o;
        o.key = compileKey(r.key, *dbf_, alias_, general);
        // An index of this file already open here is rebuilt, not opened twice.
        for (auto it = orders_.begin(); it != orders_.end(); ++it) {
            if (it->ntx->path() == path) {
                orders_.erase(it);
                break;
            }
        }
        // The check runs against the resolved paths. It reports code 5, access denied, rather than
        // creating an index over the table file itself.
        if (path == dbf_->path())
            throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error (the table itself)", path, 5);
        NtxHeader h = makeNtxHeader(r.key, o.key->length(), o.key->decimals(), r.unique, false);
        // Each file is made under a pending name and takes its real name only in install, after
        // its build has finished.
        o.ntx = NtxFile::createBeside(path, h);
        fresh.push_back(std::move(o));
    }
    std::vector<Order*> targets;
    for (Order& o : fresh) targets.push_back(&o);
    if (shared()) {
        // Built on a table others may use: the records must not grow meanwhile.
        if (!dbf_->osFile().lock(kLockBase, 1, LockKind::Write, true)) throw busyError(dbf_->path());
        try {
            buildIndexes(targets);
        } catch (...) {
            dbf_->osFile().unlock(kLockBase, 1);
            throw;
        }
        dbf_->osFile().unlock(kLockBase, 1);
    } else {
        buildIndexes(targets);
    }
    // Each complete index takes its name; on a shared table an index another station
    // made meanwhile is used instead of this one.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        Order& o = fresh[i];
        std::string path = o.ntx->pendingPath();
        // install returns false when another station's index took the name. That file is then
        // opened shared and writable in place of this one.
        if (!o.ntx->install(!shared(), shared())) o.ntx = NtxFile::open(path, OpenMode{true, false});
        o.ntx->watchStoppedSaves(journal_.get());
        orders_.push_back(std::move(o));
    }
    // New indexes are appended after the existing ones, so the last one made becomes the
    // controlling order.
    order_ = static_cast<int>(orders_.size());
    goTop();
}

void Table::clearIndexes() {
    // The pending change is written first, while its indexes are still there to take its keys.
    goCold();
    orders_.clear();
    order_ = 0;
    cursor_.recno = 0;
}

void Table::setOrder(int order) {
    // An out-of-range order falls back to natural record order; the old cursor is dropped in every
    // case.
    if (order < 0 || order > orderCount()) order = 0;
    order_ = order;
    cursor_.recno = 0;
}

void Table::reindex() {
    goCold();
    // Rebuilding rewrites each index in full, which other stations could not share, so a shared
    // table is refused.
    if (shared()) {
        auto e = tableError(xbase::EG_SHARED, EDBF_SHARED, "Exclusive required", dbf_->path());
        e.operation = "REINDEX";
        throw e;
    }
    std::vector<Order*> all;
    for (Order& o : orders_) all.push_back(&o);
    buildIndexes(all);
    goTop();
}

namespace {

// Runs each job, on threads of their own when there is more than one and the machine has
// the cores for it; the first failure is raised once all are done.
void runJobs(std::vector<std::function<void()>>& jobs, bool parallel) {
    // Jobs run one after another on the calling thread when there is only one job or one core, or
    // when parallel running is not asked for.
    if (!parallel || jobs.size() < 2 || std::thread::hardware_concurrency() < 2) {
        for (auto& j : jobs) j();
        return;
    }
    // Each job writes only its own slot in `failed`, so no locking is needed. The error thrown is
    // the first by job order, not by time.
    std::vector<std::exception_ptr> failed(jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < jobs.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                jobs[i]();
            } catch (...) {
                failed[i] = std::current_exception();
            }
        });
    try {
        // Job 0 runs on the calling thread while the others run on new threads.
        jobs[0]();
    } catch (...) {
        failed[0] = std::current_exception();
    }
    for (auto& t : threads) t.join();
    for (auto& f : failed)
        if (f) std::rethrow_exception(f);
}

}  // namespace

void Table::buildIndexes(const std::vector<Order*>& targets) {
    if (targets.empty()) return;
    // Records gathered in memory are flushed first, because the build reads the file directly and
    // reads the count only once.
    dbf_->flush();
    const std::uint32_t count = dbf_->recCount();
    const std::uint32_t rl = dbf_->recordLen();
    const std::uint64_t hl = dbf_->headerLen();
    OsFile& file = dbf_->osFile();
    const DbfFile* table = dbf_.get();
    // Reads every record in order and feeds the keys of `group` to their builders.
    auto build = [&, count, rl, hl](std::vector<Order*> group, std::size_t budget) {
        std::vector<std::unique_ptr<NtxBuilder>> builders;
        for (Order* o : group) builders.push_back(std::make_unique<NtxBuilder>(*o->ntx, budget));
        // About 1 MiB of whole records is read at a time, and never fewer than one record: a
        // record length of 300 gives 3495 records per read.
        const std::uint32_t chunk = std::max<std::uint32_t>(1, (1u << 20) / rl);
        std::vector<char> block(std::size_t(chunk) * rl);
        std::vector<std::uint8_t> key(256);
        for (std::uint32_t first = 1; first <= count;) {
            std::uint32_t want = std::min(chunk, count - first + 1);
            std::size_t got = file.readAt(hl + std::uint64_t(first - 1) * rl, block.data(), std::size_t(want) * rl);
            // Only whole records are used. A short read yields fewer, and a read that returns no
            // whole record ends the build early.
            std::uint32_t n = static_cast<std::uint32_t>(got / rl);
            if (n == 0) break;
            for (std::uint32_t i = 0; i < n; ++i) {
                RecordView v{table, block.data() + std::size_t(i) * rl, first + i};
                for (std::size_t t = 0; t < group.size(); ++t) {
                    group[t]->key->build(v, key.data());
                    builders[t]->add(key.data(), v.recno);
                }
            }
            first += n;
        }
        for (auto& b : builders) b->finish();
    };
    // Keys that can be built on several threads get one each; the others share a pass.
    bool parallel = true;
    for (Order* o : targets) parallel = parallel && o->key->threadSafe();
    // The sort budget is split evenly: three targets get a third each, whether they run on threads
    // or share one pass.
    std::size_t each = sortBudget / targets.size();
    std::vector<std::function<void()>> jobs;
    if (parallel) {
        for (Order* o : targets) jobs.push_back([&, o, each] { build({o}, each); });
    } else {
        jobs.push_back([&, each] { build(targets, each); });
    }
    runJobs(jobs, parallel);
    // The cursor may point at pages the rebuild replaced, so it is cleared.
    cursor_.recno = 0;
}

// --- position ----------------------------------------------------------------------

void Table::ensureRecord() {
    if (bufValid_) return;
    bufValid_ = true;
    // Read where the record lies: copying every record walked over costs more than
    // reading the few fields asked for.
    if (!eof_ && (rec_ = dbf_->peekRecord(recno_)) != nullptr) return;
    rec_ = buf_.data();
    // Past the end, or when the read fails, the area shows a blank record rather than stale bytes.
    if (eof_ || !dbf_->readRecord(recno_, buf_.data())) dbf_->blankRecord(buf_.data());
}

void Table::setEof() {
    // End of file is the phantom record one past the last: with 10 records, recno_ becomes 11 and
    // the buffer is blank.
    recno_ = dbf_->recCount() + 1;
    dbf_->blankRecord(buf_.data());
    rec_ = buf_.data();
    bufValid_ = true;
    eof_ = true;
    cursor_.recno = 0;
}

void Table::positionAt(std::uint32_t recno) {
    // Record 0, or a number beyond both counts the table file keeps, means end of file.
    if (recno == 0 || (recno > dbf_->knownCount() && recno > dbf_->recCount())) {
        setEof();
        return;
    }
    recno_ = recno;
    bufValid_ = false;
    eof_ = false;
    bof_ = false;
}

void Table::goTop() {
    goCold();
    found_ = false;
    if (order_ == 0) {
        if (dbf_->recCount() == 0)
            setEof();
        else
            positionAt(1);
    } else if (index(order_).first(cursor_)) {
        positionAt(cursor_.recno);
    } else {
        setEof();
    }
    // On an empty table both flags are set.
    bof_ = eof_;
    syncRelations();
}

void Table::goBottom() {
    goCold();
    found_ = false;
    if (order_ == 0) {
        std::uint32_t n = dbf_->recCount();
        if (n == 0)
            setEof();
        else
            positionAt(n);
    } else if (index(order_).last(cursor_)) {
        positionAt(cursor_.recno);
    } else {
        setEof();
    }
    bof_ = eof_;
    syncRelations();
}

void Table::goTo(std::uint32_t recno) {
    goCold();
    found_ = false;
    cursor_.recno = 0;
    positionAt(recno);
    // Calling goTo(0) lands here; syncRelations uses it to send a child to its end.
    if (eof_) setEof();
    bof_ = false;
    syncRelations();
}

// Puts the cursor on the current record's entry. When the record is not in the index,
// returns false with the cursor on the first entry at or above the record's key (not
// valid when there is none).
bool Table::onIndexEntry() {
    // The last lookup is reused while the cursor still sits on this record.
    if (cursor_.valid() && cursor_.recno == recno_) return true;
    if (shared()) bufValid_ = false;  // the key must come from the record as it is now
    ensureRecord();
    const Order& o = orders_[order_ - 1];
    std::vector<std::uint8_t> key(static_cast<std::size_t>(o.key->length()));
    o.key->build(RecordView{dbf_.get(), rec_, recno_}, key.data());
    if (o.ntx->locate(cursor_, key.data(), recno_)) return true;
    o.ntx->seek(cursor_, key.data(), o.key->length());
    return false;
}

// skip(0) only re-reads the current record and re-syncs the relations; the position does not
// change.
void Table::skip(std::int64_t n) {
    goCold();
    if (n == 0) {
        bufValid_ = false;  // SKIP 0 re-reads the record
        syncRelations();
        return;
    }
    found_ = false;
    if (order_ == 0) {
        if (n > 0) {
            if (eof_) return;
            std::uint64_t target = std::uint64_t(recno_) + std::uint64_t(n);
            // The sum is taken in 64 bits so that moving past the largest 32-bit record number
            // ends at end of file instead of wrapping around.
            if (target > 0xFFFFFFFFULL || (target > dbf_->knownCount() && target > dbf_->recCount()))
                setEof();
            else
                positionAt(static_cast<std::uint32_t>(target));
            bof_ = false;
        } else {
            std::int64_t target = std::int64_t(recno_) + n;
            // Counts back from the phantom record: with 10 records, skip(-1) at end of file gives
            // 10.
            if (eof_) target = std::int64_t(dbf_->recCount()) + 1 + n;
            if (target < 1) {
                if (dbf_->recCount() == 0) {
                    setEof();
                } else {
                    positionAt(1);
                }
                // Skipping before record 1 stays on record 1 with the start flag set; on an empty
                // table the area stays at end of file.
                bof_ = true;
            } else {
                positionAt(static_cast<std::uint32_t>(target));
            }
        }
        syncRelations();
        return;
    }
    NtxFile& ix = index(order_);
    if (n > 0) {
        if (eof_) return;
        std::int64_t steps = n;
        if (!onIndexEntry()) {
            // The record is not in the index: the entry above its key is the next one.
            if (!cursor_.valid()) {
                setEof();
                bof_ = false;
                syncRelations();
                return;
            }
            // Landing on the entry above the key already counts as the first step.
            --steps;
        }
        for (std::int64_t i = 0; i < steps; ++i) {
            if (!ix.next(cursor_)) {
                setEof();
                bof_ = false;
                syncRelations();
                return;
            }
        }
        positionAt(cursor_.recno);
    } else {
        std::int64_t steps = -n;
        bool ok;
        // Going back from end of file, or from a key above every entry, starts at the last entry,
        // which counts as one step.
        if (eof_ || (!onIndexEntry() && !cursor_.valid())) {
            ok = ix.last(cursor_);
            --steps;
        } else {
            ok = true;
        }
        for (std::int64_t i = 0; ok && i < steps; ++i) ok = ix.prev(cursor_);
        if (!ok) {
            // Running off the top lands on the first entry with the start flag set.
            goTop();
            bof_ = true;
            return;
        }
        positionAt(cursor_.recno);
    }
    syncRelations();
}

bool Table::seekKey(std::string_view key, bool soft, bool last) {
    goCold();
    if (order_ == 0) throw tableError(xbase::EG_NOORDER, EDBF_NOTINDEXED, "Workarea not indexed", dbf_->path());
    NtxFile& ix = index(order_);
    // A key longer than the index key is cut to the key size, and a shorter one matches as a
    // prefix.
    int len = static_cast<int>(std::min<std::size_t>(key.size(), static_cast<std::size_t>(ix.keySize())));
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    found_ = false;
    if (ix.seek(cursor_, k, len, last)) {
        // found_ compares only the first len bytes of the entry the seek reached, so a partial key
        // finds its first match.
        found_ = ix.compare(reinterpret_cast<const std::uint8_t*>(cursor_.key.data()), k, len) == 0;
        // A soft seek stays on the next higher entry when there is no match; a seek that finds no
        // entry at all ends at end of file, even when soft.
        if (found_ || soft)
            positionAt(cursor_.recno);
        else
            setEof();
    } else {
        setEof();
    }
    bof_ = false;
    syncRelations();
    return found_;
}

bool Table::seek(const xbase::Value& v, bool soft, bool last) {
    if (order_ == 0) throw tableError(xbase::EG_NOORDER, EDBF_NOTINDEXED, "Workarea not indexed", dbf_->path());
    const NtxHeader& h = index(order_).header();
    // The value is converted to key bytes of the index's own size and number of decimals before
    // the seek.
    return seekKey(valueToKey(v, h.keySize, h.keyDec, true), soft, last);
}

void Table::seekAfter(std::string_view prefix) {
    goCold();
    if (order_ == 0) throw tableError(xbase::EG_NOORDER, EDBF_NOTINDEXED, "Workarea not indexed", dbf_->path());
    NtxFile& ix = index(order_);
    found_ = false;
    // An empty prefix gives end of file.
    bool ok = prefix.empty() ? false
                             : ix.seekAfter(cursor_, reinterpret_cast<const std::uint8_t*>(prefix.data()),
                                            static_cast<int>(prefix.size()));
    if (ok)
        positionAt(cursor_.recno);
    else
        setEof();
    bof_ = false;
    syncRelations();
}

// --- fields ------------------------------------------------------------------------

const char* Table::record() {
    ensureRecord();
    return rec_;
}

xbase::Value Table::get(int field) {
    ensureRecord();
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    return decodeField(f, rec_ + f.offset);
}

void Table::getInto(int field, xbase::Value& out) {
    ensureRecord();
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    const char* p = rec_ + f.offset;
    // Fields of up to 18 digits always fit an int64, since 10^18 is less than 2^63. "   42" in an
    // N5,0 field gives 42 here, while "  -42" stops at the sign, and an all-blank field skips this
    // path.
    if (f.type == 'N' && f.dec == 0 && f.len <= 18) {
        // Whole numbers as stored: blanks, then digits to the end of the field. Anything
        // else (a sign, a point, stray bytes) takes the general path.
        int i = 0;
        while (i < f.len && p[i] == ' ') ++i;
        if (i < f.len) {
            std::int64_t n = 0;
            int j = i;
            for (; j < f.len; ++j) {
                unsigned d = static_cast<unsigned char>(p[j]) - unsigned('0');
                if (d > 9) break;
                n = n * 10 + d;
            }
            if (j == f.len) {
                out.setInteger(n, f.len);
                return;
            }
        }
    }
    if (f.type == 'D') {
        out.setDate(parseDtos(p));
        return;
    }
    out = decodeField(f, p);
}

xbase::Value Table::get(std::string_view name) {
    int i = fieldIndex(name);
    if (i < 0) {
        xbase::Error e(xbase::EG_NOVAR, "BASE", 1003, "Variable does not exist", std::string(name));
        throw e;
    }
    return get(i);
}

std::string_view Table::raw(int field) {
    ensureRecord();
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    return std::string_view(rec_ + f.offset, f.len);
}

void Table::goHot() {
    if (hot_) return;
    if (dbf_->readOnly()) throw tableError(xbase::EG_READONLY, EDBF_READONLY, "Write not allowed", dbf_->path());
    // Writing needs the lock that mayWrite checks, so an unlocked shared record is refused before
    // anything changes.
    if (!dbf_->mayWrite(recno_)) throw tableError(xbase::EG_UNLOCKED, EDBF_UNLOCKED, "Lock required", dbf_->path());
    ensureRecord();
    // The peeked record is copied into buf_ so that edits never touch the file's own copy.
    if (rec_ != buf_.data()) {
        std::memcpy(buf_.data(), rec_, buf_.size());
        rec_ = buf_.data();
    }
    // An appended record has no old keys, because saveWithKeys adds it to every index. before_ is
    // kept only when indexes exist, for the save's journal.
    if (!appended_) {
        for (Order& o : orders_) {
            o.oldKey.resize(static_cast<std::size_t>(o.key->length()));
            o.key->build(RecordView{dbf_.get(), buf_.data(), recno_}, reinterpret_cast<std::uint8_t*>(o.oldKey.data()));
        }
        if (!orders_.empty()) before_.assign(buf_.begin(), buf_.end());  // for the save's journal
    }
    hot_ = true;
}

void Table::goCold() {
    if (!hot_) return;
    // The flags are cleared before the write, so a failed save leaves the area cold and is not
    // tried again at the next move.
    hot_ = false;
    bool added = appended_;
    appended_ = false;
    if (journaled()) return saveWithKeys(added);
    dbf_->writeRecord(recno_, buf_.data());
}

void Table::saveWithKeys(bool added) {
    // held means the record was drawn by appendHeld and the table still holds it at this record
    // number.
    const bool held = added && dbf_->heldRecno() == recno_;
    // The keys as the record now gives them; only the indexes whose key changes are
    // written, each under its write lock, taken in one order by every save.
    std::vector<Order*> changed;
    for (Order& o : orders_) {
        o.newKey.resize(static_cast<std::size_t>(o.key->length()));
        o.key->build(RecordView{dbf_.get(), buf_.data(), recno_}, reinterpret_cast<std::uint8_t*>(o.newKey.data()));
        // An appended record enters every index; a changed record touches only those indexes whose
        // key bytes differ.
        if (added || o.newKey != o.oldKey) changed.push_back(&o);
    }
    std::sort(changed.begin(), changed.end(), [](const Order* a, const Order* b) {
        const OsFile& x = a->ntx->osFile();
        const OsFile& y = b->ntx->osFile();
        // Files are ordered by device and then by inode: that is the single order in which every
        // save takes its locks.
        return x.dev() != y.dev() ? x.dev() < y.dev() : x.ino() < y.ino();
    });
    std::size_t locked = 0;
    std::string lost;
    try {
        SaveJournal& journal = requireJournal();
        SaveJournal::Save save(journal);
        try {
            // What the record was: its bytes, or the table's end before it.
            if (held) {
                save.append(recno_, dbf_->heldEnd(), dbf_->heldTail());
            } else if (added) {
                std::string tail;
                std::uint64_t end = dbf_->endBefore(recno_, tail);
                save.append(recno_, end, tail);
            } else {
                save.change(recno_, before_.data());
            }
            for (int tries = 0;; ++tries) {
                bool stopped = false;
                for (; locked < changed.size(); ++locked) {
                    NtxFile& ntx = *changed[locked]->ntx;
                    if (!ntx.beginUpdates()) {
                        stopped = true;
                        break;
                    }
                    // From here on, every page this index changes is noted in the save before it
                    // is first changed.
                    ntx.setPageJournal(save.index(ntx));
                }
                if (!stopped) break;
                // A station that stopped left an index half written: undone first, with
                // none of the index locks held.
                save.forgetIndexes();
                for (std::size_t i = 0; i < locked; ++i) changed[i]->ntx->endUpdates();
                locked = 0;
                // On each of the first three failures, stopped saves are undone and the locks are
                // tried again; a fourth failure is reported as corruption.
                if (tries > 2)
                    throw corruption(changed[0]->ntx->path(), "a save cut short elsewhere could not be undone");
                journal.undoStopped();
            }
            // The keys change in the index caches first, each page noted as it was;
            // then the journal goes to disk with what the save will write, and only
            // then are the table and the indexes written; end() flushes them together.
            for (std::size_t i = 0; i < locked; ++i) {
                Order& o = *changed[i];
                const auto* nk = reinterpret_cast<const std::uint8_t*>(o.newKey.data());
                if (added) {
                    o.ntx->update(nullptr, nk, recno_);
                } else if (!o.ntx->update(reinterpret_cast<const std::uint8_t*>(o.oldKey.data()), nk, recno_)) {
                    // A missing old key does not stop the save. The save is finished, the locks
                    // are released, and then the corruption is reported.
                    lost = o.ntx->path();
                }
                // The controlling index's cursor may point at a page that just changed, so it is
                // cleared.
                if (&o - orders_.data() + 1 == order_) cursor_.recno = 0;
            }
            save.durable(buf_.data());
            if (held) {
                dbf_->writeHeld(buf_.data());
            } else {
                dbf_->writeRecord(recno_, buf_.data());
                if (added) dbf_->flush();
            }
            for (std::size_t i = 0; i < locked; ++i) changed[i]->ntx->writeHeld();
            save.end();
        } catch (...) {
            // Everything back as it was, then the error.
            save.rollback();
            // The locks are released only after rollback has put the pages back.
            for (std::size_t i = 0; i < locked; ++i) changed[i]->ntx->endUpdates(true);
            locked = 0;
            throw;
        }
    } catch (...) {
        // A failed append is dropped and the area moves to end of file. A failed change leaves the
        // area on its record, to be read again from the file.
        if (held) {
            dbf_->dropHeld();
        } else if (added) {
            dbf_->forgetAppended(recno_);
        }
        if (added) setEof();
        bufValid_ = false;
        cursor_.recno = 0;
        throw;
    }
    // The index locks are released only after end() has flushed everything and the note is gone.
    for (std::size_t i = 0; i < locked; ++i) changed[i]->ntx->endUpdates();
    if (held) dbf_->endHeld();
    if (!lost.empty()) throw corruption(lost, "key of record " + std::to_string(recno_) + " was not in the index");
}

void Table::put(int field, const xbase::Value& v) {
    // Writes at end of file are ignored without an error.
    if (eof_) return;
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    goHot();
    encodeField(f, buf_.data() + f.offset, v, dbf_->path());
}

void Table::put(std::string_view name, const xbase::Value& v) {
    int i = fieldIndex(name);
    if (i < 0) {
        xbase::Error e(xbase::EG_NOVAR, "BASE", 1003, "Variable does not exist", std::string(name));
        throw e;
    }
    put(i, v);
}

void Table::putText(int field, std::string_view bytes) {
    if (eof_) return;
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    // Fields that are not character fields are converted by put. Character fields are cut or
    // blank-padded: "AB" in C5 becomes "AB   ".
    if (f.type != 'C') return put(field, xbase::Value::text(bytes));
    goHot();
    char* p = buf_.data() + f.offset;
    std::size_t n = std::min<std::size_t>(bytes.size(), f.len);
    std::memcpy(p, bytes.data(), n);
    std::memset(p + n, ' ', f.len - n);
}

// Copies the bytes with no conversion, whatever the field's type, cut or blank-padded to the field
// width.
void Table::putRaw(int field, std::string_view bytes) {
    if (eof_) return;
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    goHot();
    char* p = buf_.data() + f.offset;
    std::size_t n = std::min<std::size_t>(bytes.size(), f.len);
    std::memcpy(p, bytes.data(), n);
    std::memset(p + n, ' ', f.len - n);
}

void Table::putNumber(int field, double v) {
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    put(field, xbase::Value::number(v, f.len, f.dec));
}

void Table::putInteger(int field, std::int64_t v) {
    const FieldDef& f = fields().at(static_cast<std::size_t>(field));
    put(field, xbase::Value::integer(v, f.len));
}

void Table::putDate(int field, std::int32_t jdn) { put(field, xbase::Value::date(jdn)); }

bool Table::deleted() {
    ensureRecord();
    // A '*' in the first byte marks the record as deleted.
    return rec_[0] == '*';
}

void Table::deleteRecord() {
    if (eof_) return;
    goHot();
    // Only the buffer changes; the mark reaches the file when the area goes cold.
    buf_[0] = '*';
}

void Table::recall() {
    if (eof_) return;
    goHot();
    buf_[0] = ' ';
}

// --- changes and locks -------------------------------------------------------------

bool Table::append(bool releaseLocks) {
    // Any pending change is saved before a new record number is drawn.
    goCold();
    std::uint32_t r;
    if (journaled() && shared()) {
        // Saves cut short elsewhere are undone under the append lock, before the new
        // record's number is drawn: a half-appended record is still the last one then.
        SaveJournal& journal = requireJournal();
        r = dbf_->appendHeld(releaseLocks, [&journal] { journal.undoStopped(); });
    } else {
        r = dbf_->appendBlank(releaseLocks);
    }
    // When appendBlank or appendHeld returns 0, no record was added and the position is left
    // unchanged.
    if (r == 0) return false;
    recno_ = r;
    dbf_->blankRecord(buf_.data());
    rec_ = buf_.data();
    bufValid_ = true;
    eof_ = bof_ = found_ = false;
    // The new blank record is hot and marked as appended, so goCold writes it with keys in every
    // index.
    hot_ = true;
    appended_ = true;
    cursor_.recno = 0;
    syncRelations();
    return true;
}

bool Table::lockCurrent() {
    if (dbf_->isRecordLocked(recno_) && !dbf_->fileLocked()) {
        // The record stays locked, so its pending change stays protected: only the other
        // locks are given up.
        for (std::uint32_t r : std::vector<std::uint32_t>(dbf_->lockedRecords()))
            if (r != recno_) dbf_->unlockRecord(r);
        if (!hot_) bufValid_ = false;
        return true;
    }
    // The pending change is written while the old locks still cover it, and only then are those
    // locks released.
    goCold();
    dbf_->unlockAll();
    if (!dbf_->lockRecord(recno_)) return false;
    bufValid_ = false;  // read the record again now that nobody else can change it
    // A save of this record cut short elsewhere is undone before it is read or written.
    if (journal_ && shared()) journal_->undoStopped();
    return true;
}

bool Table::lockRecord(std::uint32_t recno) {
    // The other locks are kept and the pending change is not written; the record is re-read only
    // when it is the current one and is not being edited.
    if (!dbf_->lockRecord(recno)) return false;
    if (recno == recno_ && !hot_) bufValid_ = false;
    if (journal_ && shared()) journal_->undoStopped();
    return true;
}

bool Table::lockFile() {
    goCold();
    if (!dbf_->lockFile()) return false;
    if (!hot_) bufValid_ = false;
    if (journal_ && shared()) journal_->undoStopped();
    return true;
}

void Table::unlock() {
    // Pending changes are written before the locks go, because mayWrite allowed them only under
    // those locks.
    goCold();
    dbf_->unlockAll();
}

void Table::unlockRecord(std::uint32_t recno) {
    goCold();
    dbf_->unlockRecord(recno);
}

void Table::flush() { goCold(); }

void Table::commit() {
    goCold();
    dbf_->commit(false);
    if (!dbf_->hardCommit || dbf_->readOnly()) return;
    std::vector<OsFile*> files{&dbf_->osFile()};
    for (Order& o : orders_) files.push_back(&o.ntx->osFile());
    // With hardCommit, the table and every index file reach the disk in one syncFiles call.
    syncFiles(files);
}

void Table::pack() {
    goCold();
    std::vector<std::unique_ptr<NtxBuilder>> builders;
    if (!shared() && !dbf_->readOnly()) {
        // Index builders are made only for an exclusive, writable table, each with an equal share
        // of the sort budget.
        std::size_t each = orders_.empty() ? 0 : sortBudget / orders_.size();
        for (Order& o : orders_) builders.push_back(std::make_unique<NtxBuilder>(*o.ntx, each));
    }
    std::vector<std::uint8_t> key(256);
    // The indexes are rebuilt from the records as they are compacted, in the same pass.
    dbf_->pack([&](std::uint32_t recno, const char* rec) {
        // rec is each kept record and recno its number after compaction, so the keys point to the
        // new numbers.
        RecordView v{dbf_.get(), rec, recno};
        for (std::size_t i = 0; i < orders_.size(); ++i) {
            orders_[i].key->build(v, key.data());
            builders[i]->add(key.data(), recno);
        }
    });
    // Sorting and writing the rebuilt indexes needs no more reading: one thread each.
    std::vector<std::function<void()>> jobs;
    for (auto& b : builders) jobs.push_back([&b] { b->finish(); });
    runJobs(jobs, true);
    cursor_.recno = 0;
    // goTo(1) is used here because a pack leaves no valid position.
    goTo(1);
}

void Table::zap() {
    goCold();
    dbf_->zap();
    // Finishing a builder that was given no keys leaves each index empty.
    for (Order& o : orders_) NtxBuilder(*o.ntx, 1u << 20).finish();
    cursor_.recno = 0;
    goTop();
}

// --- relations ---------------------------------------------------------------------

void Table::setRelation(Table* child, const std::string& keyExpr, KeyCompiler* general) {
    // The key expression is compiled against this parent table; the child is positioned from its
    // result.
    Relation r{child, compileKey(keyExpr, *dbf_, alias_, general)};
    relations_.push_back(std::move(r));
    syncRelations();
}

void Table::clearRelations() { relations_.clear(); }

void Table::dropRelationsTo(const Table* child) {
    relations_.erase(
        std::remove_if(relations_.begin(), relations_.end(), [child](const Relation& r) { return r.child == child; }),
        relations_.end());
}

void Table::syncRelations() {
    if (relations_.empty()) return;
    if (!eof_) ensureRecord();
    for (Relation& r : relations_) {
        if (eof_) {
            // At end of file every child is sent to its own end of file.
            r.child->goTo(0);
            continue;
        }
        std::string key(static_cast<std::size_t>(r.key->length()), ' ');
        r.key->build(RecordView{dbf_.get(), rec_, recno_}, reinterpret_cast<std::uint8_t*>(key.data()));
        if (r.child->order() > 0) {
            r.child->seekKey(key);
        } else {
            // A child with no index treats the key as a record number: "   12" goes to record 12,
            // while anything that is not a positive integer gives end of file.
            ParsedNumber n = parseNumber(key.data(), static_cast<int>(key.size()));
            r.child->goTo(n.isInt && n.i > 0 ? static_cast<std::uint32_t>(n.i) : 0);
        }
    }
}

std::string Table::currentKey(int order) {
    ensureRecord();
    // Orders are numbered from 1, so 0 or a number beyond the count throws std::out_of_range from
    // at().
    const Order& o = orders_.at(static_cast<std::size_t>(order - 1));
    std::string key(static_cast<std::size_t>(o.key->length()), ' ');
    o.key->build(RecordView{dbf_.get(), rec_, recno_}, reinterpret_cast<std::uint8_t*>(key.data()));
    return key;
}

}  // namespace store
