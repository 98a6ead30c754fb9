/*
 * Reads and writes the audit records that carry a ticket's marks. The two record functions append
 * a "STORED TARE" or "EDITED AFTER PRINT" event for the weighing under `w`. ticketMarks walks the
 * audit trail backwards, from its last record down to the weighing's DAYIN, collecting those
 * events for the weighing's TICKET1. publishTicketMarks then copies the result into the working
 * variables the ticket scripts read.
 */
#include "weighing/TicketMarks.h"

#include <functional>

#include "core/AuditRecord.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

int number(store::Table& t, std::string_view field) {
    xbase::Value v = t.get(field);
    // A blank or non-numeric field counts as 0, so an empty print count adds nothing.
    return v.isNumber() ? static_cast<int>(v.num()) : 0;
}

std::string trimmed(store::Table& t, std::string_view field) {
    return std::string(xbase::trimBlanks(t.get(field).textOrEmpty()));
}

// Each audit record of `ticket` written on or after `since`, newest first, as the trail
// is written in time order.
void auditRecordsOf(core::Context& cx, const std::string& ticket, std::int32_t since,
                    const std::function<void(store::Table&)>& visit) {
    core::withAuditTable(cx, [&](store::Table& audit) {
        // Walks from the last record down. The loop does not run on an empty table and stops after
        // record 1.
        for (std::uint32_t r = audit.recCount(); r >= 1; --r) {
            audit.goTo(r);
            // The first record dated before `since` ends the search; this relies on the trail
            // being written in date order.
            if (audit.get("DATE").jdn() < since) break;
            if (!audit.deleted() && trimmed(audit, "TICKET") == ticket) visit(audit);
        }
    });
}

}  // namespace

TicketMarks ticketMarks(core::Context& cx, store::Table& w) {
    TicketMarks m;
    const std::string ticket = trimmed(w, "TICKET1");
    // A weighing without an in-ticket number has no marks.
    if (ticket.empty()) return m;
    bool tareSeen = false;
    auditRecordsOf(cx, ticket, w.get("DAYIN").jdn(), [&](store::Table& a) {
        const std::string what = trimmed(a, "DESCRIP");
        if (what == kEditedAfterPrint) m.edited = true;
        // The newest record of the tare is the one of the save that stands.
        if (what == kStoredTare && !tareSeen) {
            tareSeen = true;
            const std::string row = trimmed(a, "OLDDATA");
            // The old value starts with the row, so "OUT 12500" sets tareOut and leaves tareIn
            // false.
            m.tareIn = row.rfind("IN ", 0) == 0;
            m.tareOut = row.rfind("OUT ", 0) == 0;
            m.tareDay = xbase::ctod(trimmed(a, "NEWDATA"), "dd/mm/yyyy", 1980);
        }
    });
    return m;
}

void publishTicketMarks(core::Context& cx, const TicketMarks& marks) {
    cx.rt().set("LTAREIN", xbase::Value::logical(marks.tareIn));
    cx.rt().set("LTAREOUT", xbase::Value::logical(marks.tareOut));
    cx.rt().set("DTARE", xbase::Value::date(marks.tareDay));
    cx.rt().set("LEDITED", xbase::Value::logical(marks.edited));
}

void recordEditAfterPrint(core::Context& cx, store::Table& w, std::string_view ticket) {
    // For example, PRINT1 1 and PRINT2 1 give 2, written as "2 copys". A weighing never printed
    // writes nothing.
    const int copies = number(w, "PRINT1") + number(w, "PRINT2");
    if (copies == 0) return;
    // The system's own spelling, as in the re-print records ("2 copys").
    core::recordAuditEvent(cx, ticket, std::to_string(copies) + " copys", ticket, kEditedAfterPrint);
}

void recordStoredTare(core::Context& cx, store::Table& w, const StoredTare& tare) {
    if (tare.row != 1 && tare.row != 2) return;
    // The saved weight, truncated to whole units, must still equal the tare. For example, W2 12500
    // against a tare of 12500 records "OUT 12500", while a typed-over 12480 records nothing.
    if (static_cast<std::int64_t>(w.get(tare.row == 1 ? "W1" : "W2").num()) != tare.weight) return;
    const std::string row = (tare.row == 1 ? "IN " : "OUT ") + std::to_string(tare.weight);
    // A tare without a date is written as "-".
    const std::string day = tare.day ? xbase::dtoc(tare.day, "dd/mm/yyyy") : std::string("-");
    core::recordAuditEvent(cx, w.get("TICKET1").textOrEmpty(), row, day, kStoredTare);
}

}  // namespace weighing
