#include "audit/AuditWriter.h"

#include "core/AuditRecord.h"

namespace audit {

bool AUDITADD(core::Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
              std::string_view description) {
    TS_PROCEDURE(cx.procedures(), "AUDITADD");
    // The non-exact comparison: old "equals" new when it begins with it.
    if (oldValue.substr(0, newValue.size()) == newValue) return false;
    return core::appendAuditRecord(cx, ticket, oldValue, newValue, description);
}

}  // namespace audit
