#include "store/TableReplace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <utility>

#include "ports/WholeFile.h"
#include "store/FaultHook.h"
#include "store/NtxBuilder.h"
#include "store/NtxFormat.h"
#include "store/OsFile.h"
#include "store/ParallelSync.h"
#include "store/SaveJournal.h"
#include "store/StoreError.h"

namespace store {

namespace {

constexpr const char* kBuildSuffix = ".pack";

// Renames are durable only once the folder is on disk.
void syncFolder(const std::string& path) { OsFile::syncFolderOf(path); }

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

void putCount(std::vector<char>& header, std::uint32_t count) {
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// An index of the new table, its keys gathered while the records are copied.
struct FreshIndex {
    std::unique_ptr<KeyExpression> key;
    std::unique_ptr<NtxFile> ntx;
    std::unique_ptr<NtxBuilder> builder;
};

// The kept records of `table` into the new table file `file`, with the old file's header
// (its date and flags kept, the count changed), each one's keys given to the new
// indexes' builders under its new number. `firstGone` is the first record that goes; the
// records before it are copied as they lie.
std::uint32_t copyKept(Table& table, const std::shared_ptr<OsFile>& file, std::uint32_t firstGone,
                       const std::function<bool(Table&)>& drop, std::vector<FreshIndex>& fresh) {
    DbfFile& dbf = table.dbf();
    const std::size_t rl = dbf.recordLen();
    std::vector<char> header(dbf.headerLen());
    if (dbf.osFile().readAt(0, header.data(), header.size()) != header.size())
        throw corruption(dbf.path(), "short header");
    std::uint64_t at = header.size();
    std::vector<std::uint8_t> keyBytes(256);
    auto addKeys = [&](const char* rec, std::uint32_t recno) {
        RecordView v{&dbf, rec, recno};
        for (FreshIndex& f : fresh) {
            f.key->build(v, keyBytes.data());
            f.builder->add(keyBytes.data(), recno);
        }
    };
    // The records before the first that goes, in large pieces.
    std::vector<char> chunk(std::max<std::size_t>(rl, (std::size_t(1) << 20) / rl * rl));
    const std::uint64_t prefixEnd = header.size() + std::uint64_t(firstGone - 1) * rl;
    while (at < prefixEnd) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), prefixEnd - at));
        if (dbf.osFile().readAt(at, chunk.data(), n) != n) throw corruption(dbf.path(), "short record");
        const auto firstHere = static_cast<std::uint32_t>((at - header.size()) / rl) + 1;
        for (std::size_t i = 0; i < n / rl; ++i)
            addKeys(chunk.data() + i * rl, firstHere + static_cast<std::uint32_t>(i));
        file->writeAt(at, chunk.data(), n);
        at += n;
    }
    std::uint32_t kept = firstGone - 1;
    std::size_t fill = 0;
    const std::uint32_t total = table.recCount();
    auto keep = [&](const char* rec) {
        std::memcpy(chunk.data() + fill, rec, rl);
        fill += rl;
        ++kept;
        addKeys(rec, kept);
        if (fill + rl > chunk.size()) {
            file->writeAt(at, chunk.data(), fill);
            at += fill;
            fill = 0;
        }
    };
    if (!drop) {
        // Only the deletion marks decide: read in large pieces.
        const std::uint32_t per = static_cast<std::uint32_t>(chunk.size() / rl);
        std::vector<char> in(chunk.size());
        for (std::uint32_t first = firstGone; first <= total;) {
            const std::uint32_t n = dbf.readRecords(first, std::min(per, total - first + 1), in.data());
            if (n == 0) break;
            for (std::uint32_t i = 0; i < n; ++i) {
                const char* rec = in.data() + std::size_t(i) * rl;
                if (rec[0] != '*') keep(rec);
            }
            first += n;
        }
    } else {
        table.setOrder(0);
        for (std::uint32_t r = firstGone; r <= total; ++r) {
            table.goTo(r);
            if (!table.deleted() && !drop(table)) keep(table.record());
        }
    }
    chunk[fill++] = 0x1A;  // the end mark after the last record
    file->writeAt(at, chunk.data(), fill);
    putCount(header, kept);
    file->writeAt(0, header.data(), header.size());
    return kept;
}

// The first record that goes, or 0 when every record stays.
std::uint32_t firstToGo(Table& table, const std::function<bool(Table&)>& drop) {
    table.setOrder(0);
    const std::uint32_t total = table.recCount();
    if (!drop) {
        // Only the deletion marks decide: read in large pieces.
        DbfFile& dbf = table.dbf();
        const std::size_t rl = dbf.recordLen();
        const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, (1u << 20) / rl));
        std::vector<char> buf(chunk * rl);
        for (std::uint32_t first = 1; first <= total;) {
            const std::uint32_t n = dbf.readRecords(first, std::min(chunk, total - first + 1), buf.data());
            if (n == 0) break;
            for (std::uint32_t i = 0; i < n; ++i)
                if (buf[std::size_t(i) * rl] == '*') return first + i;
            first += n;
        }
        return 0;
    }
    for (std::uint32_t r = 1; r <= total; ++r) {
        table.goTo(r);
        if (table.deleted() || (drop && drop(table))) return r;
    }
    return 0;
}

struct Rename {
    std::string from, to;
};

// The note, written whole under a new name (random, made new and exclusive) and locked
// before it takes its own: a note under the note's name is always complete.
int writeNote(const std::string& notePath, const std::vector<Rename>& renames) {
    std::string text;
    for (const Rename& r : renames) text += r.from + '\t' + r.to + '\n';
    std::string building;
    int fd = ports::createSideFile(notePath, ".new", O_RDWR, building);
    if (fd < 0) throw tableError(xbase::EG_CREATE, EDBF_CREATE_DBF, "Create error", notePath, 5);
    auto fail = [&](int e) {
        ::close(fd);
        removeQuietly(building);
        return tableError(xbase::EG_WRITE, EDBF_WRITE, std::string("Write error: ") + std::strerror(e), building);
    };
    if (::flock(fd, LOCK_EX) != 0) throw fail(errno);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw fail(errno ? errno : ENOSPC);
    if (::fsync(fd) != 0) throw fail(errno);
    if (::rename(building.c_str(), notePath.c_str()) != 0) throw fail(errno);
    syncFolder(notePath);
    return fd;
}

std::vector<Rename> readNote(int fd) {
    std::string text;
    char buf[4096];
    for (off_t off = 0;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        off += n;
    }
    std::vector<Rename> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;  // a note is written whole; a partial line is not one
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        std::size_t tab = line.find('\t');
        if (tab != std::string::npos) out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

// For the crash tests: TS_FAULT_RENAMES=N kills the process after the Nth rename of a
// replacement, where the file layer's fault hook (which counts writes) cannot reach.
long renamesBeforeKill() {
    static const long n = [] {
        const char* v = std::getenv("TS_FAULT_RENAMES");
        return v ? std::atol(v) : 0L;
    }();
    return n;
}

void makeRenames(const std::vector<Rename>& renames) {
    long made = 0;
    for (const Rename& r : renames) {
        if (!exists(r.from)) continue;
        if (::rename(r.from.c_str(), r.to.c_str()) != 0)
            throw tableError(xbase::EG_WRITE, EDBF_WRITE, std::string("Rename error: ") + std::strerror(errno), r.to);
        if (++made == renamesBeforeKill()) ::kill(::getpid(), SIGKILL);
    }
}

}  // namespace

std::string replaceNotePath(const std::string& tablePath) { return tablePath + ".swap"; }

void finishInterruptedReplace(const std::string& path) {
    const std::string note = replaceNotePath(path);
    int fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;  // the usual case: no replacement was under way
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw tableError(xbase::EG_OPEN, EDBF_OPEN_DBF, "Open error (table being replaced)", path, 32);
    }
    // Another process may have finished it between our open and our lock.
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(note.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
        try {
            makeRenames(readNote(fd));
        } catch (...) {
            ::close(fd);
            throw;
        }
        syncFolder(path);
        ::unlink(note.c_str());
        syncFolder(path);
    }
    ::close(fd);
}

PackOutcome packReplacing(Table& table, const std::vector<Table::IndexRequest>& indexes,
                          const std::vector<Table::IndexRequest>& others, const std::function<bool(Table&)>& drop,
                          KeyCompiler* general) {
    if (table.shared()) {
        auto e = tableError(xbase::EG_SHARED, EDBF_SHARED, "Exclusive required", table.dbf().path());
        e.operation = "PACK";
        throw e;
    }
    table.flush();
    PackOutcome outcome;
    const std::uint32_t total = table.recCount();
    const std::uint32_t first = firstToGo(table, drop);
    if (first == 0) {
        // Nothing goes: the records keep their numbers, so only the indexes are built,
        // each into a new file that takes its name once complete.
        table.clearIndexes();
        table.createIndexes(indexes, general);
        outcome.kept = total;
        return outcome;
    }

    const std::string path = table.dbf().path();
    std::vector<Rename> renames;
    std::vector<Table::IndexRequest> building;
    std::vector<Table::IndexRequest> all = indexes;
    for (const Table::IndexRequest& o : others) {
        bool listed = false;
        for (const Table::IndexRequest& r : indexes)
            listed = listed || resolveFile(r.file, ".ntx") == resolveFile(o.file, ".ntx");
        if (!listed) all.push_back(o);
    }
    // What a build cut short left; nobody else can be building (we hold the table).
    OsFile::removeLeftSideFiles(path, kBuildSuffix);
    OsFile::removeLeftSideFiles(path, ".pack.jnl");
    for (const Table::IndexRequest& r : all) OsFile::removeLeftSideFiles(resolveFile(r.file, ".ntx"), kBuildSuffix);
    // Every file is built under a name of its own, random and made new, so that nothing
    // planted in the folder is written through.
    std::string newTable;
    auto removeBuilt = [&] {
        for (const Rename& r : renames) removeQuietly(r.from);
        if (!newTable.empty()) removeQuietly(SaveJournal::pathFor(newTable));
    };
    std::shared_ptr<OsFile> tableFile;
    try {
        for (const Table::IndexRequest& r : all) {
            std::string target = resolveFile(r.file, ".ntx");
            std::string name;
            int fd = ports::createSideFile(target, kBuildSuffix, O_RDWR, name);
            if (fd < 0) throw tableError(xbase::EG_CREATE, EDBF_CREATE_INDEX, "Create error", target, 5);
            ::close(fd);  // its name kept for the index built beside it
            renames.push_back({name, target});
            building.push_back({name, r.key, r.unique});
        }
        tableFile = OsFile::createSide(path, kBuildSuffix, EDBF_CREATE_DBF);
        newTable = tableFile->path();
    } catch (...) {
        removeBuilt();
        throw;
    }
    renames.push_back({newTable, path});  // the table last: its old file is the one we hold

    try {
        // The new indexes' keys are gathered as the records are copied, then sorted and
        // written, one thread each, while the new table goes to disk.
        std::vector<FreshIndex> fresh;
        const std::size_t budget = table.sortBudget / std::max<std::size_t>(1, building.size());
        for (const Table::IndexRequest& r : building) {
            FreshIndex f;
            f.key = compileKey(r.key, table.dbf(), table.alias(), general);
            f.ntx = NtxFile::createBeside(r.file,
                                          makeNtxHeader(r.key, f.key->length(), f.key->decimals(), r.unique, false));
            f.builder = std::make_unique<NtxBuilder>(*f.ntx, budget);
            fresh.push_back(std::move(f));
        }
        outcome.kept = copyKept(table, tableFile, first, drop, fresh);
        tableFile.reset();
        std::vector<std::future<void>> running;
        running.push_back(std::async(std::launch::async, [&newTable] {
            // A descriptor of its own, outside the file registry: only its data is wanted.
            int fd = ::open(newTable.c_str(), O_RDONLY | O_CLOEXEC);
            if (fault::armed) fault::beforeFlush();
            bool ok = fd >= 0 && ::fdatasync(fd) == 0;
            int e = errno;
            if (ok && fault::armed) fault::flushed(fd);
            if (fd >= 0) ::close(fd);
            if (!ok)
                throw tableError(xbase::EG_WRITE, EDBF_WRITE, std::string("Sync error: ") + std::strerror(e), newTable);
        }));
        for (FreshIndex& f : fresh) running.push_back(std::async(std::launch::async, [&f] { f.builder->finish(); }));
        std::exception_ptr failed;
        for (auto& job : running) {
            try {
                job.get();
            } catch (...) {
                if (!failed) failed = std::current_exception();
            }
        }
        if (failed) std::rethrow_exception(failed);
        for (FreshIndex& f : fresh) {
            f.builder.reset();
            f.ntx->install(true, false);
        }
        fresh.clear();
        std::vector<std::shared_ptr<OsFile>> built;
        std::vector<OsFile*> files;
        for (const Rename& r : renames) {
            built.push_back(OsFile::open(r.from, OpenMode{false, false}, EDBF_OPEN_INDEX));
            built.back()->noteWritten();  // written through the builders' own opens
            files.push_back(built.back().get());
        }
        syncFiles(files);
        removeQuietly(SaveJournal::pathFor(newTable));
    } catch (...) {
        removeBuilt();
        throw;
    }
    outcome.removed = total - outcome.kept;
    outcome.copied = true;

    const std::string note = replaceNotePath(path);
    int fd = writeNote(note, renames);
    try {
        makeRenames(renames);
    } catch (...) {
        ::close(fd);  // the note stays: the next opener finishes the renames
        table.close();
        throw;
    }
    syncFolder(path);
    ::unlink(note.c_str());
    syncFolder(path);
    ::close(fd);
    table.close();
    return outcome;
}

}  // namespace store
