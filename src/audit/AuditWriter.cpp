#include "audit/AuditWriter.h"

#include <cmath>
#include <cstdio>

#include "store/TableHelpers.h"
#include "xbase/Dates.h"

namespace audit {

using xbase::Value;

bool AUDITADD(core::Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
              std::string_view description) {
    TS_PROCEDURE(cx.procedures(), "AUDITADD");
    // The non-exact comparison: old "equals" new when it begins with it.
    if (oldValue.substr(0, newValue.size()) == newValue) return false;
    store::WorkAreas& areas = cx.areas();
    store::SelectionGuard keep(areas);
    if (!areas.select("audit")) return false;
    store::HelperContext h = cx.helpers();
    if (!store::ADD_REC(h, 0) || !store::REC_LOCK(h, 0)) return false;
    store::Table& t = areas.current();
    ports::LocalTime now = cx.clock.now();
    t.put("DATE", Value::date(now.jdn));
    t.put("TIME", Value::text(xbase::clockTime(now.secondsOfDay)));
    t.put("TICKET", Value::text(ticket));
    t.put("STAFF", Value::text(cx.text("CUSER")));
    t.put("DESCRIP", Value::text(description));
    t.put("OLDDATA", Value::text(oldValue));
    t.put("NEWDATA", Value::text(newValue));
    t.commit();
    return true;
}

}  // namespace audit
