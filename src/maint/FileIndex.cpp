/*
 * Rebuilds the index files of up to nine tables, one row per declared index. The constructor
 * builds the rows from each table's schema with every box ticked. FGINDEX2 runs FINDEX on each row
 * in order, then reports how many ticked tables had every row Done. FINDEX opens a table
 * exclusively and packs it through packReplacing, rebuilding the row's index and the table's other
 * indexes. The other index files that a completed pack copied are remembered in builtWithPack_, so
 * their own rows later in the same run skip a second pack.
 */
#include "maint/FileIndex.h"

#include "maint/MaintTexts.h"
#include "ports/Paths.h"
#include "store/TableReplace.h"
#include "xbase/Text.h"

namespace maint {

namespace {

// The beep after each checked row: 800 Hz for one clock tick.
constexpr int kBeepHz = 800;
constexpr int kBeepMs = 55;
constexpr double kExclusiveWait = 5;

// The tables of the nine check boxes, in order.
constexpr const char* kTables[FileIndexSession::kBoxes] = {"Company",  "Product", "Cartype", "TruckDT", "Subcon",
                                                           "Userlist", "Replist", "Audit",   "WData"};

}  // namespace

// The index file sits in the table's folder, and its key expression is upper-cased.
store::Table::IndexRequest rebuiltIndex(const std::string& folder, const store::IndexDecl& index) {
    return {folder + index.file, xbase::upperAscii(index.key)};
}

FileIndexSession::FileIndexSession(core::Context& cx) : cx_(cx) {
    // Every box starts ticked, and the status text starts as the index status.
    lTrus.fill(true);
    cSay = std::string(kIndexStatus);
    for (int box = 0; box < kBoxes; ++box) {
        const store::TableSchema& table = store::schemaOf(kTables[box]);
        for (const store::IndexDecl& index : table.indexes)
            rows_.push_back({box, &table, xbase::upperAscii(table.name), &index});
    }
    cx_.TSOUND(5);
}

std::vector<std::string> FileIndexSession::boxLabels() const {
    return {"COMPANY TABLE",
            "PRODUCT TABLE",
            "TYPE TABLE",
            "TRUCK TABLE",
            xbase::upperAscii(xbase::trimBlanks(cx_.text("CTABLE"))) + " TABLE",
            "USER TABLE",
            "REPORT TABLE",
            "AUDIT TRIAL",
            "WEIGHING DATA"};
}

// Stores the text, then notifies through statusChanged when a handler is set.
void FileIndexSession::say(std::string text) {
    cSay = std::move(text);
    if (statusChanged) statusChanged();
}

void FileIndexSession::FGINDEX2() {
    results.clear();
    builtWithPack_.clear();
    // One result per row, in rows_ order, so results[i] belongs to rows_[i] below.
    for (const IndexRow& row : rows_) results.push_back(FINDEX(row));
    // A table counts as done when each of its index files was built.
    int asked = 0, done = 0;
    for (int box = 0; box < kBoxes; ++box) {
        // Unticked boxes are counted neither as asked nor as done. Example: three boxes ticked,
        // one of them with a Busy row, gives asked 3 and done 2.
        if (!lTrus.at(static_cast<std::size_t>(box))) continue;
        ++asked;
        bool ok = true;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].box == box && results[i] != RowResult::Done) ok = false;
        if (ok) ++done;
    }
    // With no box ticked, nothing is shown.
    if (asked > 0) cx_.ui.message(kIndexTitle, endText(kIndexDone, asked, done, "NOT DONE"), ports::MsgKind::Info);
}

RowResult FileIndexSession::FINDEX(const IndexRow& row) {
    // Every row, even a skipped one, starts with all areas closed.
    cx_.areas().closeAll();
    if (!lTrus.at(static_cast<std::size_t>(row.box))) return RowResult::Skipped;
    say("FILE:" + row.name);
    const std::string folder = cx_.text(row.table->folder);
    const std::string file = folder + row.table->name;
    RowResult result = RowResult::Done;
    if (!ports::pathExists(file + ".dbf")) {
        cx_.ui.message(kIndexTitle, "FILE:" + row.name + " NOT FOUND !", ports::MsgKind::Warning);
        result = RowResult::NotFound;
    } else {
        store::HelperContext hc = cx_.helpers();
        cx_.areas().select(0);
        // Exclusive open, waiting up to kExclusiveWait; a failure is reported busy and nothing is
        // built.
        if (!store::NET_USE(hc, file, true, kExclusiveWait)) {
            cx_.ui.message(kIndexTitle, row.name + " BUSY !", ports::MsgKind::Warning);
            result = RowResult::Busy;
        } else {
            // The table's other index files are built too when records move.
            std::vector<store::Table::IndexRequest> others;
            // The same table's other index rows, rebuilt alongside so none is left stale by the
            // pack.
            for (const IndexRow& r : rows_)
                if (r.table == row.table && r.index != row.index) others.push_back(rebuiltIndex(folder, *r.index));
            // An index this START has just built whole with its table's pack needs no second
            // build (a station that wrote since kept it up to date).
            if (builtWithPack_.count(folder + row.index->file) == 0) {
                store::PackOutcome o = store::packReplacing(cx_.areas().current(), {rebuiltIndex(folder, *row.index)},
                                                            others, {}, cx_.areas().keyCompiler);
                // Only a pack that copied records marks the other indexes as built; otherwise
                // their rows pack again.
                if (o.copied)
                    for (const auto& other : others) builtWithPack_.insert(other.file);
            }
            cx_.areas().closeAll();
        }
    }
    // Beeps after each row that was not skipped, Busy and NotFound included; a skipped row returns
    // earlier without a beep.
    cx_.sound.tone(kBeepHz, kBeepMs);
    return result;
}

}  // namespace maint
