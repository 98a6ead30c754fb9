#pragma once
// The values of an entry as the screen holds them (the screen values in the working
// variables) and the checks a save runs on them before anything is read from or written
// to the tables: every code filled, and weights that make a weighing.
#include <string>

#include "ports/Clock.h"
#include "weighing/ScreenValues.h"
#include "xbase/Runtime.h"

namespace weighing {

class EntryForm {
public:
    explicit EntryForm(xbase::Runtime& rt) : rt_(rt) {}

    const xbase::Value& value(Field f) const { return rt_.get(variableOf(f)); }
    void set(Field f, xbase::Value v) { rt_.set(variableOf(f), std::move(v)); }
    std::string text(Field f) const { return value(f).textOrEmpty(); }

    // Type, company, product and the fifth table's code all filled (a weigh-in may
    // leave them empty).
    bool codesComplete() const;

    // The weights check of a save at `step`: a negative weight becomes 0 on the screen;
    // a weighing needs a weight above 0 where the step takes one (the weight in of a
    // weigh-in or of an edited record in process), or any weight above 0 when the site
    // weighs with zero tares (`zeroTare`), else both weights above 0.
    bool weightsValid(Step step, bool zeroTare, bool inProcessRecord);

    // The date and time fields of a part set to `now` (the real-time clock of a save).
    void stamp(RecordPart part, const ports::LocalTime& now);

private:
    xbase::Runtime& rt_;
};

}  // namespace weighing
