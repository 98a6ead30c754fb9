#pragma once
// What a ticket marks beside its figures, for the ticket scripts: a weight that is the
// truck's stored tare rather than a weighing of this visit (with the date that tare was
// recorded), and a weighing changed after one of its tickets was printed.
//
// The weighing table has no field for either (and a one-step weighing's scale codes do
// not say which of its weights was the tare), so the save writes them into the audit
// trail whatever the audit switch says: "STORED TARE" when a weight taken from the truck
// table was saved (old value the row and the weight, "OUT 12500"; new value the tare's
// date), "EDITED AFTER PRINT" when an edit changed a weighing whose ticket had been
// printed. A ticket looks for them among the audit records written since the weighing's
// first day, newest first.
#include <cstdint>
#include <string_view>

#include "core/Context.h"
#include "store/Table.h"

namespace weighing {

inline constexpr std::string_view kEditedAfterPrint = "EDITED AFTER PRINT";
inline constexpr std::string_view kStoredTare = "STORED TARE";

// A weight taken from the truck table during an entry: its row (1 in, 2 out), the weight
// and the date the truck table gives for it.
struct StoredTare {
    int row = 0;
    std::int64_t weight = 0;
    std::int32_t day = 0;
};

struct TicketMarks {
    bool tareIn = false;       // weight in (W1) is the stored tare
    bool tareOut = false;      // weight out (W2) is the stored tare
    std::int32_t tareDay = 0;  // the stored tare's date; 0 when unknown
    bool edited = false;       // changed after a ticket of it was printed
};

// The marks of the weighing on which `w` stands, from the audit table open under "audit"
// (opened for the look-up when it is not).
TicketMarks ticketMarks(core::Context& cx, store::Table& w);

// The marks as the ticket scripts read them: LTAREIN, LTAREOUT, DTARE, LEDITED.
void publishTicketMarks(core::Context& cx, const TicketMarks& marks);

// Records that the weighing on which `w` stands (TICKET1 `ticket`) was changed after its
// ticket was printed, when one was (PRINT1 or PRINT2 above 0).
void recordEditAfterPrint(core::Context& cx, store::Table& w, std::string_view ticket);

// Records the stored tare of the weighing just saved on which `w` stands, when the
// weight of its row is still that tare (the clerk may have typed over it).
void recordStoredTare(core::Context& cx, store::Table& w, const StoredTare& tare);

}  // namespace weighing
