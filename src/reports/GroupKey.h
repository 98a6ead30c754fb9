#pragma once
// The key of a group or block value: what the reports compare to see a group change.
// Equal values give equal keys; values of different types never do, so a text and a
// number never fall into one group, and texts are compared exactly (blanks included).
#include <string>

#include "xbase/Value.h"

namespace reports {

std::string groupKey(const xbase::Value& v);

}  // namespace reports
