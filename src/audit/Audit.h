#pragma once
// The audit record writer: one record of the shared Audit table (alias "audit") per
// change, re-print or deletion, with today's date, the clock time, the weighing's
// in-ticket number, the logged-in user (CUSER), what changed, and its old and new value.
#include <string_view>

#include "core/Context.h"

namespace audit {

// AUDITADD: writes one record when `oldValue` and `newValue` differ by the non-exact
// rule (`oldValue` beginning with `newValue`, or an empty `newValue`, counts as equal).
// The table must be open under the alias "audit"; afterwards it is the selected work
// area and the new record stays locked until the caller's next unlock. When the append
// or the lock fails nothing is written. Texts longer than a field are cut to its width.
void AUDITADD(core::Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
              std::string_view description);

}  // namespace audit
