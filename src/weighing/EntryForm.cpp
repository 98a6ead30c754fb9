/*
 * Reads and writes the screen's fields through the runtime's working variables, and runs the
 * checks a save makes on them: that the codes are filled, that the weights are usable, and the
 * date and time stamp of a part.
 */
#include "weighing/EntryForm.h"

#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

bool EntryForm::codesComplete() const {
    for (Field f : {Field::Type, Field::Company, Field::Product, Field::Subcon})
        if (xbase::trimBlanks(text(f)).empty()) return false;
    return true;
}

// Example: W1 = 500, W2 = 0, WeighIn, no zero tare: the first block sets valid to false, then the
// second test sets it back to true because W1 > 0 at a weigh-in.
bool EntryForm::weightsValid(Step step, bool zeroTare, bool inProcessRecord) {
    double w1 = value(Field::W1).num(), w2 = value(Field::W2).num();
    bool valid = true;
    if (w1 <= 0 || w2 <= 0) {
        // The comma operator clears both the screen field and the local copy, so the test below
        // sees the corrected 0.
        if (w1 < 0) set(Field::W1, Value::integer(0)), w1 = 0;
        if (w2 < 0) set(Field::W2, Value::integer(0)), w2 = 0;
        if (!zeroTare) valid = false;
    }
    if ((w1 > 0 && step == Step::WeighIn) || (w1 > 0 && step == Step::Edit && inProcessRecord) ||
        ((w1 > 0 || w2 > 0) && zeroTare))
        valid = true;
    return valid;
}

void EntryForm::stamp(RecordPart part, const ports::LocalTime& now) {
    const bool in = part == RecordPart::In;
    set(in ? Field::InDate : Field::OutDate, Value::date(now.jdn));
    set(in ? Field::InTime : Field::OutTime, Value::text(xbase::clockTime(now.secondsOfDay)));
}

}  // namespace weighing
