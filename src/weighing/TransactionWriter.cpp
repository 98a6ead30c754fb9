#include "weighing/TransactionWriter.h"

#include <algorithm>

#include "audit/AuditWriter.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"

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

void TransactionWriter::appendRecord(const char* stat, const char* scaleField) {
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
    w_.commit();
}

void TransactionWriter::completeRecord() {
    w_.put("STAT", Value::text("2"));
    w_.put("STAFF", Value::text(cx_.text("CUSER")));
    w_.put("SCALEOUT", cx_.rt().get("CNOFSCALE"));
    w_.commit();
}

void TransactionWriter::writePart(RecordPart part) {
    for (Field f : fieldsOf(part)) w_.put(fieldInfo(f).column, form_.value(f));
    w_.commit();
}

void TransactionWriter::auditEdit(RecordPart part) {
    if (cx_.text("CAUDITR") != "Y") return;
    const std::string ticket = w_.get("TICKET1").textOrEmpty();
    for (Field f : fieldsOf(part)) {
        const FieldInfo& i = fieldInfo(f);
        audit::AUDITADD(cx_, ticket, auditText(w_.get(i.column), i.auditDecimals),
                        auditText(form_.value(f), i.auditDecimals), auditLabelOf(cx_, f));
    }
}

void TransactionWriter::recordTare() {
    double w1 = w_.get("W1").num(), w2 = w_.get("W2").num();
    if (!(w1 > 100 && w2 > 100)) return;
    store::Table* trucks = cx_.areas().tableOf("TruckDT");
    if (!trucks) return;
    store::SelectionGuard keep(cx_.areas(), "TruckDT");
    store::HelperContext h = cx_.helpers();
    Value truck = w_.get("TRUCK");
    if (!trucks->seek(truck) || trucks->eof()) {
        store::ADD_REC(h, 0);
        trucks->put("CODE", truck);
        trucks->put("NAME", truck);
        trucks->commit();
        trucks->unlock();
    }
    store::REC_LOCK(h, 0);
    trucks->put("WEIGHT", xbase::makeWhole(std::min(w1, w2), 10));
    trucks->commit();
    trucks->unlock();
}

void TransactionWriter::clearLink() {
    if (cx_.text("CMACHINE") != "0") return;
    w_.put("LINK", Value::text(std::string(20, ' ')));
    w_.commit();
}

}  // namespace weighing
