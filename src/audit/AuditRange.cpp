/*
 * Walks, backs up and deletes the audit records of a date range. forEachInRange seeks the start
 * date's yyyymmdd key in the current index and steps until a DATE past the stop; the backup and
 * the removal both build on it. writeBackup writes backupLine's lines into a ".part" file, flushes
 * and syncs it, then renames it over the target. removeRange counts what would go, hands the table
 * to the store's replacing pack, and closes the area.
 */
#include "audit/AuditRange.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store/Schemas.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "store/TableReplace.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace audit {

namespace {

// Flushes a file (or a folder: the entry of a file renamed into it) to the disk.
bool syncPath(const std::string& path, bool folder) {
    // A folder is opened read-only because a directory cannot be opened for writing; a file is
    // opened read-write, and any open or sync failure gives false.
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A bare name has no parent, so its folder is the current one: "a.txt" gives "." and "/b/a.txt"
// gives "/b".
std::string folderOf(const std::string& path) {
    std::string f = std::filesystem::path(path).parent_path().string();
    return f.empty() ? "." : f;
}

}  // namespace

void forEachInRange(store::Table& audit, const DateRange& range, const std::function<void(store::Table&)>& each) {
    // An inverted range matches nothing, and the table is still left at end of file, the same
    // state a normal walk ends in.
    if (range.start > range.stop) {
        audit.goBottom();
        if (!audit.eof()) audit.skip();
        return;
    }
    const int date = audit.fieldIndex("DATE");
    // Keys are the date as yyyymmdd and the time: the range starts at the first key of
    // START or after it.
    audit.seekKey(xbase::dtos(range.start), true);
    for (; !audit.eof(); audit.skip()) {
        const std::int32_t d = audit.get(date).jdn();
        // The index orders by date, so the first record after STOP ends the walk; records before
        // it reach `each` only when the range contains their date.
        if (d > range.stop) break;
        if (range.contains(d)) each(audit);
    }
}

std::string backupLine(store::Table& audit) {
    std::string line;
    const auto& fields = audit.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        // raw is the field's stored text, so numbers and dates are written without conversion.
        const std::string_view raw = audit.raw(static_cast<int>(i));
        switch (fields[i].type) {
            case 'C':
                line += '"';
                line += xbase::trimTrailing(raw);
                line += '"';
                break;
            case 'D': line += raw; break;  // stored as YYYYMMDD
            // Any stored letter other than T, t, Y or y, blank included, is written as F.
            case 'L': line += (raw == "T" || raw == "t" || raw == "Y" || raw == "y") ? 'T' : 'F'; break;
            default: line += xbase::trimBlanks(raw); break;
        }
    }
    return line;
}

BackupResult writeBackup(store::Table& audit, const DateRange& range, const std::string& path) {
    BackupResult r;
    const std::string part = path + ".part";
    // The text goes to path + ".part" first; path itself is touched only by the rename.
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        r.error = std::strerror(errno);
        return r;
    }
    bool ok = true;
    try {
        forEachInRange(audit, range, [&](store::Table& t) {
            const std::string line = backupLine(t) + "\r\n";
            // Once a write fails, ok stays false and later writes are skipped by the
            // short-circuit, but records still counts every record of the range.
            ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
            ++r.records;
        });
    } catch (...) {
        // An exception from the walk removes the partial file and passes on unchanged.
        std::fclose(f);
        std::remove(part.c_str());
        throw;
    }
    // Flush, sync and close all run even after a failed write; errno is saved before fclose, and
    // that saved value is reported when anything up to there failed.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    // The folder sync makes the rename itself durable; its result is not checked.
    if (ok && std::rename(part.c_str(), path.c_str()) == 0) {
        syncPath(folderOf(path), true);
        r.written = true;
        return r;
    }
    r.error = std::strerror(ok ? errno : err);
    std::remove(part.c_str());
    return r;
}

std::uint64_t removeRange(core::Context& cx, const DateRange& range) {
    store::WorkAreas& areas = cx.areas();
    const int area = areas.areaOf("Audit");
    store::Table& t = *areas.table(area);

    // What goes: the range and what was marked before. Nothing to remove, nothing rewritten.
    const std::uint32_t before = t.recCount();
    std::uint64_t inRange = 0;
    // Only undeleted records of the range are counted; already-marked records are found by the
    // separate scan below.
    forEachInRange(t, range, [&](store::Table& r) { inRange += r.deleted() ? 0 : 1; });
    bool marked = false;
    // The scan for a marked record runs under order 0 from the top and stops at the first one
    // found.
    t.setOrder(0);
    for (t.goTop(); !t.eof() && !marked; t.skip()) marked = t.deleted();
    // Nothing to remove: the table is closed without being rewritten, and 0 is returned.
    if (inRange == 0 && !marked) {
        areas.close(area);
        return 0;
    }

    // The table's indexes as its schema makes them, beside the table.
    const std::string table = t.dbf().path();
    // The folder keeps its trailing slash; a path without one gives an empty folder, so the index
    // names stay relative.
    const std::string folder = table.substr(0, table.find_last_of('/') + 1);
    std::vector<store::Table::IndexRequest> indexes;
    for (const store::IndexDecl& ix : store::findSchema("Audit")->indexes)
        indexes.push_back({folder + ix.file, ix.key});
    // The predicate picks the records of the range, and the result is before minus kept: 500
    // records with 40 in range and 3 already marked give 457 kept and 43 removed.
    const store::PackOutcome done = store::packReplacing(
        t, indexes, {}, [&range](store::Table& r) { return range.contains(r.get("DATE").jdn()); }, areas.keyCompiler);
    areas.close(area);
    return before - done.kept;
}

}  // namespace audit
