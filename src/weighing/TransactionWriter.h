#pragma once
// The writes of a weighing save, apart from the checks and the numbers that come before
// them. A save assembles the whole record image in the record's buffer (a new record's
// state, counts, in-part and out-part; the fields a weigh-out or an edit changes) and
// writes it once with its index keys (commit), so that the table never holds a state
// without its data: a weighing is in the table whole or not at all. Then the audit
// records of an edit and the truck's recorded tare, each in its own table. The record
// must be locked (by the append or the save); the caller unlocks when the save is done.
#include <string>
#include <vector>

#include "core/Context.h"
#include "store/Table.h"
#include "weighing/EntryForm.h"

namespace weighing {

class TransactionWriter {
public:
    TransactionWriter(core::Context& cx, store::Table& wdata, EntryForm& form) : cx_(cx), w_(wdata), form_(form) {}

    // A new weighing, appended and locked: no ticket printed yet, `stat` ("1" in process,
    // "2" completed), the user, the scale in `scaleField` (SCALEIN or SCALEOUT), the
    // in-part and, when completed, the out-part from the screen values.
    void newRecord(const char* stat, const char* scaleField);
    // The locked weighing in process completed: status "2", the user, SCALEOUT, the
    // in-fields `changedIn` and the whole out-part from the screen values.
    void completeRecord(const std::vector<Field>& changedIn);
    // Fields of the locked record from the screen values.
    void putFields(const std::vector<Field>& fields);
    // The audit records of an edit of `fields`: old values from the record, new ones from
    // the screen, each under `ticket` (TICKET1 as stored before the save), when CAUDITR is
    // "Y"; and, whatever CAUDITR says, "EDITED AFTER PRINT" when a ticket of the weighing
    // was printed (weighing/TicketMarks.h). Before putFields().
    void auditEdit(const std::string& ticket, const std::vector<Field>& fields);
    // LINK blanked for other software when CMACHINE is "0", then the record image written
    // once with its index keys.
    void commit();
    // The truck's recorded tare from the committed, completed record whose weights are
    // both above 100: the lower weight and the weighing's date (LDATE), into TruckDT (a
    // truck not yet there is added). From an edit (`fromEdit`) only when the weighing is
    // not older than the tare the truck holds, so an old weighing corrected does not bring
    // back an old tare.
    void recordTare(bool fromEdit);

private:
    // Whether the committed record is at least as new as the tare recorded on `ldate`.
    bool notOlderThanTare(std::int32_t ldate);

    core::Context& cx_;
    store::Table& w_;
    EntryForm& form_;
};

}  // namespace weighing
