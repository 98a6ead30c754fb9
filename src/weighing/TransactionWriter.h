#pragma once
// The writes of a weighing save, apart from the checks and the numbers that come before
// them: the record of a weigh-in or a one-step weighing appended, the state of a
// weigh-out, the in-part and the out-part from the screen values (through the field
// table), the audit records of an edit, the truck's recorded tare and the link mark.
// Each write is lock, assign, commit; the caller unlocks when the save is done.
#include "core/Context.h"
#include "store/Table.h"
#include "weighing/EntryForm.h"

namespace weighing {

class TransactionWriter {
public:
    TransactionWriter(core::Context& cx, store::Table& wdata, EntryForm& form) : cx_(cx), w_(wdata), form_(form) {}

    // A new record, appended and locked: no ticket printed yet, `stat` ("1" in process,
    // "2" completed), the user, and the scale in `scaleField` (SCALEIN or SCALEOUT).
    void appendRecord(const char* stat, const char* scaleField);
    // The locked record of a weigh-out completed: status "2", the user, SCALEOUT.
    void completeRecord();
    // One part of the record from the screen values.
    void writePart(RecordPart part);
    // The audit records of an edit of one part: old values from the record, new ones from
    // the screen, each under the record's TICKET1 (when CAUDITR is "Y").
    void auditEdit(RecordPart part);
    // The truck's recorded tare from a completed record whose weights are both above 100:
    // the lower weight, into TruckDT (a truck not yet there is added).
    void recordTare();
    // LINK blank, for other software, when CMACHINE is "0".
    void clearLink();

private:
    core::Context& cx_;
    store::Table& w_;
    EntryForm& form_;
};

}  // namespace weighing
