/*
 * Builds new tables from existing ones and appends one table into another. copyRecords walks the
 * source through its Table cursor in the current order, while copyRecordBytes reads the source
 * file directly in pieces of about a megabyte and filters raw record bytes. Both make the
 * destination with createCopy, add a blank record for each chosen one, overwrite it whole and
 * close it. appendFrom pairs fields by name, copying stored bytes where the layouts match and
 * converted values otherwise. copyFile copies any file in one-megabyte reads, with no record
 * handling.
 */
#include "store/TableCopy.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "store/OsFile.h"
#include "store/StoreError.h"
#include "store/Table.h"

namespace store {

namespace {

// A new, empty table at `destFile` with the fields of `src`, open exclusive.
std::unique_ptr<DbfFile> createCopy(Table& src, const std::string& destFile) {
    std::vector<FieldDecl> decls;
    // Only name, type, length and decimals carry over, so the destination starts with these fields
    // and no records.
    for (const FieldDef& f : src.fields()) decls.push_back({f.name, f.type, f.len, f.dec});
    std::string path = resolveFile(destFile, ".dbf");
    DbfFile::create(path, decls);
    return DbfFile::open(path, OpenMode{false, false});
}

}  // namespace

std::uint32_t copyRecords(Table& src, const std::string& destFile, const std::function<bool(Table&)>& pick) {
    auto dest = createCopy(src, destFile);
    std::uint32_t n = 0;
    for (src.goTop(); !src.eof(); src.skip()) {
        // An empty pick accepts every record.
        if (pick && !pick(src)) continue;
        std::uint32_t r = dest->appendBlank();
        // The whole record buffer, deletion flag included, replaces the blank one, so deleted
        // source records stay deleted in the copy.
        dest->writeRecord(r, src.record());
        ++n;
    }
    dest->close();
    return n;
}

std::uint32_t copyRecordBytes(Table& src, const std::string& destFile,
                              const std::function<bool(const char* record)>& pick) {
    auto dest = createCopy(src, destFile);
    DbfFile& from = src.dbf();
    const std::size_t rl = from.recordLen();
    // Records per read, aiming at one megabyte: with rl 400 that is 2621; a record longer than a
    // megabyte still gives 1.
    const auto chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, (std::size_t(1) << 20) / rl));
    std::vector<char> in(std::size_t(chunk) * rl);
    std::uint32_t n = 0;
    const std::uint32_t total = src.recCount();
    for (std::uint32_t first = 1; first <= total;) {
        // The last piece is cut to what remains: with total 5000 and chunk 2621, the reads are
        // 2621 and then 2379.
        const std::uint32_t got = from.readRecords(first, std::min(chunk, total - first + 1), in.data());
        // A read that returns nothing ends the copy early instead of looping for ever.
        if (got == 0) break;
        for (std::uint32_t i = 0; i < got; ++i) {
            const char* rec = in.data() + std::size_t(i) * rl;
            if (!pick(rec)) continue;
            dest->writeRecord(dest->appendBlank(), rec);
            ++n;
        }
        first += got;
    }
    dest->close();
    return n;
}

std::uint32_t appendFrom(Table& dest, const std::string& srcFile, const std::function<bool(Table&)>& pick) {
    auto src = Table::open(srcFile, OpenMode{true, true});
    std::vector<std::pair<int, int>> map;  // source field, destination field
    for (std::size_t i = 0; i < src->fields().size(); ++i) {
        // A negative index means dest has no field of that name, so the field is left out of the
        // map.
        int d = dest.fieldIndex(src->fields()[i].name);
        if (d >= 0) map.emplace_back(static_cast<int>(i), d);
    }
    std::uint32_t n = 0;
    for (src->goTop(); !src->eof(); src->skip()) {
        if (pick && !pick(*src)) continue;
        // A failed append ends the loop, and n counts only the records already appended.
        if (!dest.append()) break;
        for (auto [s, d] : map) {
            const FieldDef& sf = src->fields()[static_cast<std::size_t>(s)];
            const FieldDef& df = dest.fields()[static_cast<std::size_t>(d)];
            if (sf.type == df.type && sf.len == df.len && sf.dec == df.dec) {
                dest.putRaw(d, src->raw(s));  // the same layout: the bytes as stored
                continue;
            }
            xbase::Value v = src->get(s);
            bool compatible = (df.type == 'C' && v.isText()) || (df.type == 'N' && v.isNumber()) ||
                              (df.type == 'D' && v.isDate()) || (df.type == 'L' && v.isLogical());
            // Any other pairing, such as a date into a numeric field, leaves that field as the
            // append left it.
            if (compatible) dest.put(d, v);
        }
        // The deletion mark is carried over after the fields are filled.
        if (src->deleted()) dest.deleteRecord();
        ++n;
    }
    dest.flush();
    return n;
}

void copyFile(const std::string& from, const std::string& to) {
    auto in = OsFile::open(from, OpenMode{true, true}, EDBF_OPEN_DBF);
    auto out = OsFile::create(to, EDBF_CREATE_DBF);
    std::vector<char> buf(1 << 20);
    std::uint64_t off = 0;
    for (;;) {
        std::size_t n = in->readAt(off, buf.data(), buf.size());
        // readAt returning 0 marks the end of the source, and off tracks the write position as
        // well as the read position.
        if (n == 0) break;
        out->writeAt(off, buf.data(), n);
        off += n;
    }
    out->sync();
}

}  // namespace store
