#include "weighing/TransactionWriter.h"

#include <algorithm>

#include "audit/AuditWriter.h"
#include "store/TableHelpers.h"
#include "weighing/TicketMarks.h"
#include "weighing/WeighingTables.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

namespace {

// A value as the audit trail writes it: texts as they are, dates dd/mm/yyyy, numbers in
// 15 characters with the given decimals.
std::string auditText(const Value& v, int decimals) {
    if (v.isDate()) return xbase::dtoc(v.jdn(), "dd/mm/yyyy");
    if (v.isNumber()) return xbase::formatNumber(v, 15, decimals);
    if (v.isText()) return v.str();
    return {};
}

}  // namespace

void TransactionWriter::newRecord(const char* stat, const char* scaleField) {
    store::SelectionGuard keep(cx_.areas(), "WDATA");
    store::HelperContext h = cx_.helpers();
    store::ADD_REC(h, 0);
    // A new weighing has printed no ticket yet: its counts are 0 rather than blank, so
    // every reader of the table sees a number.
    w_.put("PRINT1", Value::integer(0));
    w_.put("PRINT2", Value::integer(0));
    w_.put("STAT", Value::text(stat));
    w_.put("STAFF", Value::text(cx_.text("CUSER")));
    w_.put(scaleField, cx_.rt().get("CNOFSCALE"));
    putFields(fieldsOf(RecordPart::In));
    if (std::string_view(stat) == "2") putFields(fieldsOf(RecordPart::Out));
}

void TransactionWriter::completeRecord(const std::vector<Field>& changedIn) {
    w_.put("STAT", Value::text("2"));
    w_.put("STAFF", Value::text(cx_.text("CUSER")));
    w_.put("SCALEOUT", cx_.rt().get("CNOFSCALE"));
    putFields(changedIn);
    putFields(fieldsOf(RecordPart::Out));
}

void TransactionWriter::putFields(const std::vector<Field>& fields) {
    for (Field f : fields) w_.put(fieldInfo(f).column, form_.value(f));
}

void TransactionWriter::auditEdit(const std::string& ticket, const std::vector<Field>& fields) {
    // A re-print must be able to say that the weighing is no longer what was printed.
    if (!fields.empty()) recordEditAfterPrint(cx_, w_, ticket);
    if (cx_.text("CAUDITR") != "Y") return;
    for (Field f : fields) {
        const FieldInfo& i = fieldInfo(f);
        audit::AUDITADD(cx_, ticket, auditText(w_.get(i.column), i.auditDecimals),
                        auditText(form_.value(f), i.auditDecimals), auditLabelOf(cx_, f));
    }
}

void TransactionWriter::commit() {
    if (cx_.text("CMACHINE") == "0") w_.put("LINK", Value::text(std::string(20, ' ')));
    w_.commit();
}

bool TransactionWriter::notOlderThanTare(std::int32_t ldate) {
    const std::int32_t day = w_.get("DAYOUT").jdn();
    if (ldate == 0 || day > ldate) return true;
    if (day < ldate) return false;
    // The same day: the tare is this weighing's unless the truck was weighed out later
    // that day (with weights that record a tare).
    const std::string truck = w_.get("TRUCK").textOrEmpty(), time = w_.get("TMOUT").textOrEmpty();
    const std::uint32_t self = w_.recno();
    const int order = w_.order();
    bool later = false;
    w_.setOrder(kStatusOrder);
    for (w_.seek(Value::text("2" + truck)); !w_.eof() && !later; w_.skip(1)) {
        if (w_.get("STAT").textOrEmpty() != "2" || w_.get("TRUCK").textOrEmpty() != truck) break;
        later = w_.recno() != self && !w_.deleted() && w_.get("DAYOUT").jdn() == day &&
                w_.get("TMOUT").textOrEmpty() > time && w_.get("W1").num() > 100 && w_.get("W2").num() > 100;
    }
    w_.setOrder(order);
    w_.goTo(self);
    return !later;
}

void TransactionWriter::recordTare(bool fromEdit) {
    double w1 = w_.get("W1").num(), w2 = w_.get("W2").num();
    if (!(w1 > 100 && w2 > 100)) return;
    store::Table* trucks = cx_.areas().tableOf("TruckDT");
    if (!trucks) return;
    store::SelectionGuard keep(cx_.areas(), "TruckDT");
    store::HelperContext h = cx_.helpers();
    const Value truck = w_.get("TRUCK");
    const Value day = w_.get("DAYOUT");
    if (!trucks->seek(truck) || trucks->eof()) {
        store::ADD_REC(h, 0);
        trucks->put("CODE", truck);
        trucks->put("NAME", truck);
        trucks->commit();
        trucks->unlock();
    }
    store::REC_LOCK(h, 0);
    if (fromEdit && !notOlderThanTare(trucks->get("LDATE").jdn())) {
        trucks->unlock();
        return;
    }
    trucks->put("WEIGHT", xbase::makeWhole(std::min(w1, w2), 10));
    trucks->put("LDATE", day);
    trucks->commit();
    trucks->unlock();
}

}  // namespace weighing
