#include "store/TableCopy.h"

#include <cstring>
#include <vector>

#include "store/OsFile.h"
#include "store/StoreError.h"
#include "store/Table.h"

namespace store {

std::uint32_t copyRecords(Table& src, const std::string& destFile, const std::function<bool(Table&)>& pick) {
    std::vector<FieldDecl> decls;
    for (const FieldDef& f : src.fields()) decls.push_back({f.name, f.type, f.len, f.dec});
    std::string path = resolveFile(destFile, ".dbf");
    DbfFile::create(path, decls);
    auto dest = DbfFile::open(path, OpenMode{false, false});
    std::uint32_t n = 0;
    for (src.goTop(); !src.eof(); src.skip()) {
        if (pick && !pick(src)) continue;
        std::uint32_t r = dest->appendBlank();
        dest->writeRecord(r, src.record());
        ++n;
    }
    dest->close();
    return n;
}

std::uint32_t appendFrom(Table& dest, const std::string& srcFile, const std::function<bool(Table&)>& pick) {
    auto src = Table::open(srcFile, OpenMode{true, true});
    std::vector<std::pair<int, int>> map;  // source field, destination field
    for (std::size_t i = 0; i < src->fields().size(); ++i) {
        int d = dest.fieldIndex(src->fields()[i].name);
        if (d >= 0) map.emplace_back(static_cast<int>(i), d);
    }
    std::uint32_t n = 0;
    for (src->goTop(); !src->eof(); src->skip()) {
        if (pick && !pick(*src)) continue;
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
            if (compatible) dest.put(d, v);
        }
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
        if (n == 0) break;
        out->writeAt(off, buf.data(), n);
        off += n;
    }
    out->sync();
}

}  // namespace store
