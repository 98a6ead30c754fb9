/*
 * Writes audit records and opens the audit table on demand. appendAuditRecord fills one record in
 * the table under the alias "audit", and withAuditTable makes sure such a table is reachable,
 * opening Audit just for the call when it is not. recordAuditEvent joins the two and releases the
 * new record's lock. The two text helpers format a range and a count for the record's fields.
 */
#include "core/AuditRecord.h"

#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"

namespace core {

using xbase::Value;

bool appendAuditRecord(Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
                       std::string_view description) {
    store::WorkAreas& areas = cx.areas();
    store::SelectionGuard keep(areas);
    if (!areas.select("audit")) return false;
    store::HelperContext h = cx.helpers();
    if (!store::ADD_REC(h, 0) || !store::REC_LOCK(h, 0)) return false;
    store::Table& t = areas.current();
    // One clock reading feeds both DATE and TIME, so the two fields cannot straddle midnight.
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

bool withAuditTable(Context& cx, const std::function<void(store::Table&)>& use) {
    store::WorkAreas& areas = cx.areas();
    store::SelectionGuard keep(areas);
    int area = areas.areaOf("audit");
    // areaOf gives 0 when no table is open under "audit". Only in that case is Audit opened here,
    // and only then is it closed after use.
    const bool opened = area == 0;
    if (opened) {
        store::HelperContext h = cx.helpers();
        if (!store::OPEN(h, cx.text("CDRV2"), store::schemaOf("Audit"), false, "AUDIT TRAIL")) return false;
        area = areas.selected();
    }
    use(*areas.table(area));
    if (opened) areas.close(area);
    return true;
}

bool recordAuditEvent(Context& cx, std::string_view ticket, std::string_view oldValue, std::string_view newValue,
                      std::string_view description) {
    bool written = false;
    // When the table cannot be opened, the lambda never runs and written stays false.
    withAuditTable(cx, [&](store::Table& audit) {
        written = appendAuditRecord(cx, ticket, oldValue, newValue, description);
        audit.unlock();
    });
    return written;
}

std::string auditRangeText(const DateRange& range) {
    return xbase::dtoc(range.start, "ddmmyyyy") + "-" + xbase::dtoc(range.stop, "ddmmyyyy");
}

std::string auditCountText(std::uint64_t records) {
    return std::to_string(records) + (records == 1 ? " RECORD" : " RECORDS");
}

}  // namespace core
