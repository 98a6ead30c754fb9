#pragma once
// Where a record stands in its table's index order, as a fraction from 0 (first key) to
// 1 (last key), estimated from the path through the index tree: at each page the branch
// taken divides the remaining span by the page's key count. Nothing is counted, so the
// cost is one walk from the root whatever the table's size. Record lists use it for the
// scroll bar of tables too large to count, and to jump when the bar is dragged.
//
// On a freshly built index the estimate is close to the record's rank / count; after
// many inserts and deletes pages fill unevenly and it drifts, but it stays monotonic:
// a later key never gets a smaller fraction.
#include <string_view>

#include "store/Table.h"

namespace store {

// The fraction of the current record in the current order. The first key gives a small
// positive value and the last one a value just below 1 (see normalisation in callers);
// end of file gives 1. In record order: recno / reccount.
double keyPosition(Table& t);

// The fraction of the first key that begins with `prefix` (last: of the last one), without
// moving the table; -1 when no key begins with it. An empty prefix names the whole index.
double prefixPosition(Table& t, std::string_view prefix, bool last);

// Goes to the record whose key stands at about `fraction` of the current order (clamped
// to 0..1). Returns false, at end of file, when the index is empty. In record order:
// the record at that fraction of the record count.
bool goToKeyPosition(Table& t, double fraction);

}  // namespace store
