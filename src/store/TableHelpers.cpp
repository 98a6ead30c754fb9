/*
 * Wraps work-area operations in retry loops for shared folders. retry reads the clock's seconds of
 * day once, then calls an attempt and sleeps pauseMs between tries until one succeeds or the wait
 * passes, measuring the time across midnight with elapsedSinceMidnightClock. NET_USE, REC_LOCK,
 * FIL_LOCK and ADD_REC plug single opens, locks or appends into it. OPEN closes any area under the
 * alias, opens the table through a ten-second NET_USE, sets up its index and goes to the top, and
 * it releases all locks on every path after the existence check. openIndex and openIndexes add
 * index files and build the missing ones.
 */
#include "store/TableHelpers.h"

#include "ports/Paths.h"
#include "store/StoreError.h"
#include "store/Table.h"

namespace store {

namespace {

constexpr const char* kOpenTitle = "  FILE OPEN ROUTINE";

// Tries `attempt` until it succeeds or the wait is used up (0: for ever).
template <typename F>
bool retry(HelperContext& cx, double wait, F attempt) {
    double start = cx.clock.now().secondsOfDay;
    for (;;) {
        double used = elapsedSinceMidnightClock(start, cx.clock.now().secondsOfDay);
        // A wait of 0 never runs out. Otherwise the time is checked before each attempt, so an
        // attempt that starts just before the wait ends still runs in full.
        if (!(wait == 0 || wait - used > 0)) return false;
        if (attempt()) return true;
        cx.clock.sleepMs(cx.pauseMs);
    }
}

// One open; false when another workstation holds the table (the network-error result).
bool tryUse(HelperContext& cx, const std::string& file, bool exclusive, const std::string& alias) {
    try {
        cx.areas.use(file, OpenMode{!exclusive, false}, alias);
        return true;
    } catch (const xbase::Error& e) {
        // Only a defaultable open error with OS code 32 or 5 counts as a table held elsewhere and
        // so gets retried. Any other error is rethrown to the caller.
        if (e.genCode == xbase::EG_OPEN && e.canDefault && (e.osCode == 32 || e.osCode == 5)) return false;
        throw;
    }
}

}  // namespace

double elapsedSinceMidnightClock(double start, double now) {
    double d = now - start;
    // Example: start 86390 and now 10 give -86380, and adding 86400 gives 20 seconds.
    if (d < 0) d += 86400.0;  // the clock went past midnight
    return d;
}

bool NET_USE(HelperContext& cx, const std::string& file, bool exclusive, double wait, const std::string& alias) {
    return retry(cx, wait, [&] { return tryUse(cx, file, exclusive, alias); });
}

bool REC_LOCK(HelperContext& cx, double wait) {
    Table& t = cx.areas.current();
    // One try is made before the retry loop begins, and the loop itself tries again at once.
    if (t.lockCurrent()) return true;
    return retry(cx, wait, [&] { return t.lockCurrent(); });
}

bool FIL_LOCK(HelperContext& cx, double wait) {
    Table& t = cx.areas.current();
    if (t.lockFile()) return true;
    return retry(cx, wait, [&] { return t.lockFile(); });
}

bool ADD_REC(HelperContext& cx, double wait) {
    Table& t = cx.areas.current();
    if (t.append()) return true;
    return retry(cx, wait, [&] { return t.append(); });
}

bool OPEN(HelperContext& cx, const std::string& path, const std::string& name, const std::string& key, bool exclusive,
          const std::string& title, const std::string& index, const std::string& alias) {
    std::string a = alias.empty() ? name : alias;
    // An area already open under this alias is closed first, so the alias can be used again.
    if (int area = cx.areas.areaOf(a)) cx.areas.close(area);
    std::string tableFile = path + name;
    std::string indexFile = path + index;
    // The existence check uses the uppercase ".DBF" extension appended to path and name.
    if (!ports::pathExists(tableFile + ".DBF")) {
        cx.ui.message(kOpenTitle, "FILE:" + title + " NOT FOUND !", ports::MsgKind::Info);
        cx.areas.unlockAll();
        return false;
    }
    cx.areas.select(0);
    // The wait is fixed at ten seconds here, whatever the caller is using elsewhere.
    if (!NET_USE(cx, tableFile, exclusive, 10, a)) {
        cx.ui.message(kOpenTitle, "FILE:" + title + " OPEN ERROR !", ports::MsgKind::Info);
        cx.areas.unlockAll();
        return false;
    }
    Table& t = cx.areas.current();
    // Every exclusive open rebuilds the index; a shared one uses the file as it is.
    if (exclusive)
        t.createIndex(indexFile, key, cx.areas.keyCompiler);
    else
        openIndex(cx, t, path, IndexDecl{index, key});
    // Order 1 is the first index opened on the table, which here is the only one.
    t.setOrder(1);
    t.goTop();
    cx.areas.unlockAll();
    return true;
}

bool OPEN(HelperContext& cx, const std::string& path, const TableSchema& table, bool exclusive,
          const std::string& title, const std::string& alias, std::string_view index) {
    // An empty index name takes the schema's first index, and at throws when the schema has none.
    const IndexDecl& ix = index.empty() ? table.indexes.at(0) : indexOf(table, index);
    return OPEN(cx, path, table.name, ix.key, exclusive, title, ix.file, alias.empty() ? table.alias : alias);
}

int openIndex(HelperContext& cx, Table& table, const std::string& path, const IndexDecl& index) {
    const std::string file = path + index.file;
    // An existing .NTX file is opened as it is, and only a missing one is built from the key.
    if (ports::pathExists(file + ".NTX")) return table.addIndex(file, cx.areas.keyCompiler);
    return table.createIndex(file, index.key, cx.areas.keyCompiler);
}

void openIndexes(HelperContext& cx, Table& table, const std::string& path, const TableSchema& schema) {
    for (const IndexDecl& ix : schema.indexes) {
        // Indexes are compared by resolved path, so one already open under the same file is not
        // added a second time.
        const std::string file = resolveFile(path + ix.file, ".ntx");
        bool open = false;
        for (int order = 1; order <= table.orderCount() && !open; ++order) open = table.index(order).path() == file;
        if (!open) openIndex(cx, table, path, ix);
    }
}

bool E_SEEK(HelperContext& cx, const std::string& prefix) {
    Table& t = cx.areas.current();
    // Moving to one past the last record leaves the table at end of file.
    if (prefix.empty())
        t.goTo(t.recCount() + 1);
    else
        t.seekAfter(prefix);
    return true;
}

}  // namespace store
