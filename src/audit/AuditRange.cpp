#include "audit/AuditRange.h"

#include <cstring>

#include "ports/WholeFile.h"
#include "store/Schemas.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "store/TableReplace.h"
#include "xbase/Text.h"

namespace audit {

void forEachInRange(store::Table& audit, const DateRange& range, const std::function<void(store::Table&)>& each) {
    core::DayRangeWalk walk(audit, audit.fieldIndex("DATE"), range);
    while (walk.next()) each(audit);
}

std::string backupLine(store::Table& audit) {
    std::string line;
    const auto& fields = audit.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        const std::string_view raw = audit.raw(static_cast<int>(i));
        switch (fields[i].type) {
            case 'C':
                line += '"';
                line += xbase::trimTrailing(raw);
                line += '"';
                break;
            case 'D': line += raw; break;  // stored as YYYYMMDD
            case 'L': line += (raw == "T" || raw == "t" || raw == "Y" || raw == "y") ? 'T' : 'F'; break;
            default: line += xbase::trimBlanks(raw); break;
        }
    }
    return line;
}

BackupResult writeBackup(store::Table& audit, const DateRange& range, const std::string& path) {
    BackupResult r;
    ports::WholeFile out(path);
    forEachInRange(audit, range, [&](store::Table& t) {
        out.write(backupLine(t) + "\r\n");
        ++r.records;
    });
    r.written = out.commit();
    if (!r.written) r.error = std::strerror(out.error());
    return r;
}

std::uint64_t removeRange(core::Context& cx, const DateRange& range) {
    store::WorkAreas& areas = cx.areas();
    const int area = areas.areaOf("Audit");
    store::Table& t = *areas.table(area);

    // What goes: the range and what was marked before. Nothing to remove, nothing rewritten.
    const std::uint32_t before = t.recCount();
    std::uint64_t inRange = 0;
    forEachInRange(t, range, [&](store::Table& r) { inRange += r.deleted() ? 0 : 1; });
    bool marked = false;
    t.setOrder(0);
    for (t.goTop(); !t.eof() && !marked; t.skip()) marked = t.deleted();
    if (inRange == 0 && !marked) {
        areas.close(area);
        return 0;
    }

    // The table's indexes as its schema makes them, beside the table.
    const std::string table = t.dbf().path();
    const std::string folder = table.substr(0, table.find_last_of('/') + 1);
    std::vector<store::Table::IndexRequest> indexes;
    for (const store::IndexDecl& ix : store::findSchema("Audit")->indexes)
        indexes.push_back({folder + ix.file, ix.key});
    const store::PackOutcome done = store::packReplacing(
        t, indexes, {}, [&range](store::Table& r) { return range.contains(r.get("DATE").jdn()); }, areas.keyCompiler);
    areas.close(area);
    return before - done.kept;
}

}  // namespace audit
