#pragma once
// FILE INDEX (FGINDEX): the dialog's state and procedures apart from its widgets. Nine
// check boxes choose the tables; START (FGINDEX2) runs FINDEX for the ten rows in order
// (one per index file of the tables, as store/Schemas has them; the keys are written in
// upper case): each checked table is opened exclusively (waiting up to 5 seconds), packed
// and its index built anew; a missing or busy table is reported and skipped, and every
// checked row ends with a beep. START ends with a message: "FILE INDEX COMPLETED !", or how
// many of the checked tables were not done.
//
// The pack never leaves a half-written table: the records that stay go to new files that
// replace the old ones only once complete (store/TableReplace.h).
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Context.h"
#include "store/Schemas.h"
#include "store/Table.h"

namespace maint {

struct IndexRow {
    int box;                          // 0..8: the check box that chooses the row
    const store::TableSchema* table;  // its file, folder and indexes
    std::string name;                 // the name shown in the status line and the messages
    const store::IndexDecl* index;    // the index the row builds
};

enum class RowResult { Skipped, Done, NotFound, Busy };

// An index file of a table as file maintenance builds it anew: in `folder`, its key as the
// schema has it written in upper case.
store::Table::IndexRequest rebuiltIndex(const std::string& folder, const store::IndexDecl& index);

class FileIndexSession {
public:
    static constexpr int kBoxes = 9;
    // Plays sound 5, as the dialog opens; every box is checked.
    explicit FileIndexSession(core::Context& cx);

    // The check-box labels, in the dialog's order (the fifth names CTABLE's table).
    std::vector<std::string> boxLabels() const;
    // The ten rows in the order they are processed.
    const std::vector<IndexRow>& rows() const { return rows_; }

    // The check boxes (lTrus1..lTrus9) and the status line (cSay).
    std::array<bool, kBoxes> lTrus{};
    std::string cSay;
    // Called whenever the status line changes, so a view can show it at once.
    std::function<void()> statusChanged;

    // START: FINDEX for every row. The dialog closes afterwards.
    void FGINDEX2();
    // One row: pack and re-index its table when its box is checked.
    RowResult FINDEX(const IndexRow& row);

    // What each row of the last START came to.
    std::vector<RowResult> results;

private:
    void say(std::string text);

    core::Context& cx_;
    std::vector<IndexRow> rows_;
    std::set<std::string> builtWithPack_;  // index files built by a pack of this START
};

}  // namespace maint
