#pragma once
// The audit record writer: one record of the shared table Audit (open under the alias
// "audit") per change of a weighing, re-print of a ticket, deletion or recall.
#include <string>
#include <string_view>

#include "core/Context.h"

namespace audit {

// Writes one audit record when `oldValue` and `newValue` differ by the system's text
// comparison (callers pass texts of equal width, so it is exact for them; an empty new
// value counts as equal). Date and time from the clock, STAFF from CUSER; texts longer
// than a field are cut. The caller's selection is kept; the new record stays locked until
// the caller's next unlock. Returns true when a record was written; false when the texts
// are equal or no table is open under "audit".
bool AUDITADD(core::Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
              std::string_view description);

}  // namespace audit
