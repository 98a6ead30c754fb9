#pragma once
// Showing a weighing (the body of PRODISP) apart from the screen: the code tables are
// positioned on the current WDATA record's codes, the record is copied into the screen
// values through the field table, the names, the position, the figures of a completed
// record, the scales, the status caption and CVAR1..CVAR5 are set. The weighing screen
// shows its records through this, and so does the command-line ticket, so a ticket
// printed either way carries the same figures and names.
#include <cstdint>

#include "core/Context.h"
#include "weighing/Conditions.h"

namespace weighing {

struct RecordShowing {
    // The record's ordinal in the browse order, shown in the position "n/m" (0 at end of
    // file).
    std::uint64_t ordinal = 0;
    // An entry is running (steps 1, 2 and 4): the status caption reads "SAVE".
    bool entry = false;
};

// Shows the current record of WDATA; leaves WDATA selected. The screen values must exist.
void showRecord(core::Context& cx, Conditions& conditions, const RecordShowing& how);

}  // namespace weighing
