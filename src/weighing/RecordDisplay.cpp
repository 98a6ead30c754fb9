#include "weighing/RecordDisplay.h"

#include <string>

#include "weighing/ScreenValues.h"

namespace weighing {

using xbase::Value;

namespace {

// A code table positioned on a code; a code that is not found leaves it at end of file,
// where its NAME reads as blanks.
void position(core::Context& cx, const char* alias, const Value& code) {
    if (store::Table* t = cx.areas().tableOf(alias)) t->seek(code.isText() ? code : Value::text(""));
}

Value nameOf(core::Context& cx, const char* alias) {
    store::Table* t = cx.areas().tableOf(alias);
    return t ? t->get("NAME") : Value::text(std::string(60, ' '));
}

}  // namespace

void showRecord(core::Context& cx, Conditions& conditions, const RecordShowing& how) {
    xbase::Runtime& rt = cx.rt();
    store::Table& w = *cx.areas().tableOf("WDATA");
    // The user table and the code tables on the record's codes.
    position(cx, "Userlist", w.get("STAFF"));
    position(cx, "Company", w.get("COMPANY"));
    position(cx, "Product", w.get("PRODUCT"));
    position(cx, "Cartype", w.get("CARTYPE"));
    position(cx, "Subcon", w.get("SUBCON"));
    position(cx, "TruckDT", w.get("TRUCK"));
    cx.areas().select("WDATA");
    // The figures from nothing; the captions of the record's pricing factor.
    for (const char* n : {"NET", "UNIT", "QTY", "AMOUNT", "TOTAL", "AMVAT", "GTOTAL"}) rt.set(n, Value::integer(0));
    Conditions::captions(cx, w.get("FACTOR").textOrEmpty());
    // The in-part, the names and the position.
    for (Field f : fieldsOf(RecordPart::In)) rt.set(variableOf(f), w.get(fieldInfo(f).column));
    rt.set(kTypeName, nameOf(cx, "Cartype"));
    rt.set(kCompanyName, nameOf(cx, "Company"));
    rt.set(kProductName, nameOf(cx, "Product"));
    rt.set(kSubconName, nameOf(cx, "Subcon"));
    cx.setText(kPosition, std::to_string(w.eof() ? 0 : how.ordinal) + "/" + std::to_string(w.recCount()));
    // The out-part and the figures of a completed record.
    const std::string stat = w.get("STAT").textOrEmpty();
    if (stat == "2") {
        for (Field f : fieldsOf(RecordPart::Out)) rt.set(variableOf(f), w.get(fieldInfo(f).column));
        conditions.PSETVAR();
    } else {
        rt.set(variableOf(Field::OutNumber), Value::text(std::string(10, ' ')));
        rt.set(variableOf(Field::OutDate), Value::date(0));
        rt.set(variableOf(Field::OutTime), Value::text(std::string(5, ' ')));
        for (const char* n : {"CSAY26", "CSAY27", "CSAY28", "CSAY29", "CSAY30", "CSAY31", "CSAY32", "CSAY33", "CSAY34",
                              "CSAY35", "CSAY36"})
            rt.set(n, Value::integer(0));
    }
    // The scales of the record.
    rt.set("CSCALEIN", w.get("SCALEIN"));
    rt.set("CSCALEOUT", w.get("SCALEOUT"));
    // The status caption and the user variables.
    std::string caption;
    if (how.entry)
        caption = "SAVE";
    else if (!w.eof() && w.deleted())
        caption = "DELETED";
    else if (stat == "1")
        caption = "IN PROCESS";
    else if (stat == "2")
        caption = "COMPLETED";
    else
        caption = "SAVED";
    cx.setText("CSSAY3", caption);
    conditions.VARDEFINE();
    cx.areas().select("WDATA");
}

}  // namespace weighing
