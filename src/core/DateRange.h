#pragma once
// A range of days chosen by START and STOP (the audit trail's backup, deletion and report,
// the weighing backup and deletion, the dates of a link pull), and the walk over the
// records of such a range in a table indexed by day.
#include <cstdint>

namespace store {
class Table;
}

namespace core {

// Day numbers, both included; START after STOP holds nothing.
struct DateRange {
    std::int32_t start = 0;
    std::int32_t stop = 0;
    bool contains(std::int32_t day) const { return start <= day && day <= stop; }
    bool operator==(const DateRange&) const = default;
};

// The records of `range` in a table whose controlling index begins with DTOS of the date
// field `dateField` (Audit by its date and time, WDATA by its day in, time and ticket), in
// index order, deleted ones too: a soft seek to START, then a skip at a time until a day
// past STOP.
class DayRangeWalk {
public:
    DayRangeWalk(store::Table& table, int dateField, const DateRange& range);
    // Moves to the next record of the range (the first one on the first call); false when
    // there is none, with the table past the range.
    bool next();

private:
    store::Table& table_;
    int dateField_;
    DateRange range_;
    bool started_ = false;
};

}  // namespace core
