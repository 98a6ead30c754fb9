#include "core/DateRange.h"

#include "store/Table.h"
#include "xbase/Dates.h"

namespace core {

DayRangeWalk::DayRangeWalk(store::Table& table, int dateField, const DateRange& range)
    : table_(table), dateField_(dateField), range_(range) {}

bool DayRangeWalk::next() {
    if (!started_) {
        started_ = true;
        if (range_.start > range_.stop) {
            table_.goBottom();
            if (!table_.eof()) table_.skip();
            return false;
        }
        // Keys begin with the day as YYYYMMDD: the range starts at the first key of START or after.
        table_.seekKey(xbase::dtos(range_.start), true);
    } else if (!table_.eof()) {
        table_.skip();
    }
    return !table_.eof() && table_.get(dateField_).jdn() <= range_.stop;
}

}  // namespace core
