#pragma once
// The one writer of audit records (the shared table Audit in CDRV2: date, time, ticket,
// staff, description, old and new data). The audit trail's AUDITADD writes the records of
// a weighing through it; the system's own events are written here whatever the switch
// CAUDITR says, since they are what shows that the trail was stopped, emptied or worked
// around: the switch itself turned, a text file of the system edited, audit records,
// weighings or code tables removed or restored, a ticket copied.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "core/DateRange.h"

namespace core {

// Appends one record to the table open under the alias "audit": date and time from the
// clock, STAFF from CUSER, texts longer than a field cut. The caller's selection is kept;
// the new record stays locked until the caller's next unlock. False when no table is open
// under "audit" or the append or its lock failed.
bool appendAuditRecord(Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
                       std::string_view description);

// Runs `use` on the audit table: the one open under "audit", else Audit opened shared for
// it and closed again. The caller's selection is kept. False when it could not be opened
// (OPEN has told the operator why).
bool withAuditTable(Context& cx, const std::function<void(store::Table&)>& use);

// One record of an event, whatever CAUDITR says. Audit is opened shared for it when no
// table is open under "audit" (and closed again); the record is unlocked. False when it
// could not be written (OPEN has told the operator why it could not open the table).
bool recordAuditEvent(Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
                      std::string_view description);

// How the events name a date range and a count within a field's 20 characters:
// "01122026-31122026" and "42 RECORDS" ("1 RECORD").
std::string auditRangeText(const DateRange& range);
std::string auditCountText(std::uint64_t records);

}  // namespace core
