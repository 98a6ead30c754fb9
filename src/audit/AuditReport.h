#pragma once
// The printed audit trail (the print of the audit screen): the records of a date range as
// a columnar report on report fonts 1 to 3 and pen 1, within the page margins of the
// settings, shown first in the print preview under the job name "Audit trail".
#include <string_view>

#include "audit/AuditRange.h"
#include "core/Context.h"
#include "ports/Printing.h"

namespace audit {

inline constexpr std::string_view kJobName = "Audit trail";

// Prints the records of `range` from the table open under the alias "Audit". False when no
// printer was chosen or the job failed (the printing port has told the operator).
bool printAuditReport(core::Context& cx, ports::Printing& printing, const DateRange& range);

}  // namespace audit
