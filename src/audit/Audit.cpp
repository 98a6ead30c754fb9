/*
 * Writes one audit record per change into the table open under the alias "audit". AUDITADD first
 * drops changes that the non-exact comparison counts as equal, then selects that area and appends
 * and locks a record through the store helpers. It then fills in the date, the clock time, the
 * ticket, the CUSER text, the description and the old and new values, and commits.
 */
#include "audit/Audit.h"

#include <cstdio>
#include <string>

#include "store/TableHelpers.h"

namespace audit {

namespace {

// Formats seconds of the day as HH:MM:SS, with negatives shown as 00:00:00 and hours wrapping at
// 24; for example, 90061.5 gives 01:01:01.
std::string clockTime(double secondsOfDay) {
    int s = static_cast<int>(secondsOfDay);
    if (s < 0) s = 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600 % 24, s / 60 % 60, s % 60);
    return buf;
}

}  // namespace

void AUDITADD(core::Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
              std::string_view description) {
    // Old "ABC" with new "AB" returns without writing, while old "AB" with new "ABC" writes,
    // because the first three characters of "AB" are "AB".
    if (oldValue.substr(0, newValue.size()) == newValue) return;  // equal by the non-exact rule
    if (!cx.areas().select("audit")) throw xbase::noAliasError("AUDIT");
    store::HelperContext hc = cx.helpers();
    // Either failure returns with nothing written, and the audit area is left selected.
    if (!store::ADD_REC(hc, 0) || !store::REC_LOCK(hc, 0)) return;
    store::Table& t = cx.areas().current();
    ports::LocalTime now = cx.clock.now();
    t.putDate(t.fieldIndex("DATE"), now.jdn);
    t.putText(t.fieldIndex("TIME"), clockTime(now.secondsOfDay));
    t.putText(t.fieldIndex("TICKET"), ticket);
    t.putText(t.fieldIndex("STAFF"), cx.text("CUSER"));
    t.putText(t.fieldIndex("DESCRIP"), description);
    t.putText(t.fieldIndex("OLDDATA"), oldValue);
    t.putText(t.fieldIndex("NEWDATA"), newValue);
    t.commit();
}

}  // namespace audit
