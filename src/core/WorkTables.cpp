/*
 * Prepares scratch tables in the CDRV4 folder for a run. A matching existing file is emptied and
 * reused; otherwise the file is created anew without indexes. appendLines fills field 0 line by
 * line.
 */
#include "core/WorkTables.h"

#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace core {

namespace {

bool sameLayout(const store::Table& t, const store::TableSchema& schema) {
    const auto& have = t.fields();
    // Fields must match in count and order: names ignore case, while type, length and decimals
    // must be equal.
    if (have.size() != schema.fields.size()) return false;
    for (size_t i = 0; i < have.size(); ++i) {
        const auto& want = schema.fields[i];
        if (!xbase::equalsNoCase(have[i].name, want.name) || have[i].type != want.type || have[i].len != want.len ||
            have[i].dec != want.dec)
            return false;
    }
    return true;
}

}  // namespace

bool openWorkTable(Context& cx, const store::TableSchema& schema, double wait) {
    const std::string folder = cx.text("CDRV4");
    const std::string path = folder + schema.name;
    store::HelperContext hc = cx.helpers();
    // Any area already holding the alias is closed first, so the open below can take it.
    if (int area = cx.areas().areaOf(schema.alias)) cx.areas().close(area);
    cx.areas().select(0);
    if (ports::pathExists(path + ".dbf")) {
        bool opened = false, damaged = false;
        try {
            opened = store::NET_USE(hc, path, true, wait, schema.alias);
        } catch (const xbase::Error&) {
            damaged = true;  // made anew below
        }
        if (!opened && !damaged) return false;  // another workstation has it
        if (opened && sameLayout(cx.areas().current(), schema)) {
            store::Table& t = cx.areas().current();
            t.setHardCommit(false);  // scratch data, rebuilt by every run
            t.clearIndexes();
            t.zap();
            return true;
        }
        // A table that opened with a different layout is closed before createTable writes over its
        // file.
        if (cx.areas().table()) cx.areas().close();
    }
    store::TableSchema bare = schema;
    bare.indexes.clear();
    // Indexes are dropped, so the new table opens with none, like a reused one after clearIndexes.
    store::createTable(bare, folder);
    if (!store::NET_USE(hc, path, true, wait, schema.alias)) return false;
    cx.areas().current().setHardCommit(false);
    return true;
}

void appendLines(store::Table& t, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        t.append();
        // Each line fills field 0 of a new record; flush runs once, after the last append.
        t.putText(0, line);
    }
    t.flush();
}

}  // namespace core
