/*
 * Sets up the weighing screen's values in the runtime's working variables and answers questions
 * about each entry field from one table. kInfo is indexed by the Field enum, so fieldInfo,
 * variableOf, kindOf and fieldsOf all read the same row for a field. The figures have their own
 * small table, which displayPictureOf searches after the fields. createScreenValues fills every
 * value with its empty form when the screen opens, and removeScreenValues sets the same names back
 * to an empty Value when it closes.
 */
#include "weighing/ScreenValues.h"

#include <string>
#include <vector>

namespace weighing {

using xbase::Value;

namespace {

using K = FieldKind;
using P = RecordPart;

// Row i describes Field i: fieldInfo casts the enum straight to an index, so rows must stay in the
// enum's order. The columns are: variable, WDATA column, kind, text width, record part, audit
// label, whether that label is a variable, audit decimals, picture, and whether that picture is a
// variable. For example, the Price row has the fixed audit label "PRICE", 4 decimals, and a
// picture read from the variable FPRCPIC.
constexpr std::array<FieldInfo, kFieldCount> kInfo = {{
    {"CSAY01", "TRUCK", K::Text, 20, P::In, "TRUCK No.", false, 0, "", false},
    {"CSAY02", "CARTYPE", K::Text, 10, P::In, "TYPE", false, 0, "", false},
    {"CSAY03", "FACTOR", K::Text, 1, P::In, "PRICING", false, 0, "", false},
    {"CSAY04", "COMPANY", K::Text, 10, P::In, "COMPANY", false, 0, "", false},
    {"CSAY05", "VATCASE", K::Text, 1, P::In, "TAX EXCLUDE", false, 0, "", false},
    {"CSAY06", "PRODUCT", K::Text, 10, P::In, "PRODUCT", false, 0, "", false},
    {"CSAY07", "SUBCON", K::Text, 10, P::In, "CTABLE", true, 0, "", false},
    {"CSAY08", "REMARK1", K::Text, 20, P::In, "CREMARK1", true, 0, "", false},
    {"CSAY09", "REMARK2", K::Text, 20, P::In, "CREMARK2", true, 0, "", false},
    {"CSAY10", "REMARK3", K::Text, 20, P::In, "CREMARK3", true, 0, "", false},
    {"CSAY16", "PRICE", K::Number, 0, P::In, "PRICE", false, 4, "FPRCPIC", true},
    {"CSAY17", "RATE", K::Number, 0, P::In, "UNIT RATE", false, 3, "999,999.999", false},
    {"CSAY18", "VAT_R", K::Number, 0, P::In, "TAX RATE", false, 2, "999.99", false},
    {"CSAY19", "TICKET1", K::Text, 10, P::In, "NUMBER", false, 0, "", false},
    {"CSAY20", "DAYIN", K::Date, 0, P::In, "DATE IN", false, 0, "", false},
    {"CSAY21", "TMIN", K::Text, 8, P::In, "TIME IN", false, 0, "", false},
    {"CSAY22", "W1", K::Number, 0, P::In, "WEIGHT IN", false, 0, "", false},
    {"CSAY23", "TICKET2", K::Text, 10, P::Out, "TICKET No.", false, 0, "", false},
    {"CSAY24", "DAYOUT", K::Date, 0, P::Out, "DATE OUT", false, 0, "", false},
    {"CSAY25", "TMOUT", K::Text, 8, P::Out, "TIME OUT", false, 0, "", false},
    {"CSAY26", "W2", K::Number, 0, P::Out, "WEIGHT OUT", false, 0, "", false},
    {"CSAY28", "ADJ_W1", K::Number, 0, P::Out, "CDISC1", true, 4, "FMADJ_W1", true},
    {"CSAY30", "ADJ_W2", K::Number, 0, P::Out, "CDISC2", true, 4, "FMADJ_W2", true},
    {"CSAY33", "ADJ_M", K::Number, 0, P::Out, "CDISC3", true, 4, "FMADJ_M", true},
}};

// The derived figures shown on the screen and their pictures.
struct FigureInfo {
    // The screen value this entry describes; displayPictureOf matches it against the name it is
    // asked for.
    const char* variable;
    const char* picture;
    // When true, picture is the name of a working variable holding the picture, not the picture
    // itself.
    bool pictureIsVariable;
};
// Only kNet has a fixed picture; the other figures take theirs from working variables.
constexpr FigureInfo kFigures[] = {
    {kNet, "999,999,999,999", false}, {kUnit, "FMUNIT", true},   {kQty, "FMQTY", true},
    {kAmount, "FMAMOUNT", true},      {kTotal, "FMTOTAL", true}, {kAmVat, "FMAMVAT", true},
    {kGTotal, "FMGTOTAL", true},
};

// The names removeScreenValues clears besides the entry fields. These are the display values and
// the figures that createScreenValues sets, plus CSCALEIN and CSCALEOUT, which createScreenValues
// does not set.
const char* const kOthers[] = {"CSAY11", "CSAY12", "CSAY13", "CSAY14",   "CSAY15",   "CSAY27", "CSAY29",
                               "CSAY31", "CSAY32", "CSAY34", "CSAY35",   "CSAY36",   "CSSAY1", "CSSAY2",
                               "CSSAY3", "NSTEP",  "NPOS",   "NET",      "UNIT",     "QTY",    "AMOUNT",
                               "TOTAL",  "AMVAT",  "GTOTAL", "CSCALEIN", "CSCALEOUT"};

// Resolves a variable picture through cx.text at call time, so a picture changed in its working
// variable is seen the next time it is asked for.
std::string pictureText(const core::Context& cx, const char* picture, bool isVariable) {
    return isVariable ? cx.text(picture) : std::string(picture);
}

}  // namespace

const FieldInfo& fieldInfo(Field f) { return kInfo[static_cast<std::size_t>(f)]; }

// The split is built once, on the first call. kAllFields is walked in enum order, so each part
// keeps record order: fields 0 to 16 form the in-part and 17 to 23 the out-part.
const std::vector<Field>& fieldsOf(RecordPart part) {
    static const auto split = [] {
        std::array<std::vector<Field>, 2> parts;
        for (Field f : kAllFields) parts[fieldInfo(f).part == RecordPart::In ? 0 : 1].push_back(f);
        return parts;
    }();
    return split[part == RecordPart::In ? 0 : 1];
}

std::string auditLabelOf(const core::Context& cx, Field f) {
    const FieldInfo& i = fieldInfo(f);
    return i.labelIsVariable ? cx.text(i.auditLabel) : std::string(i.auditLabel);
}

// Fields are searched before figures. A name in neither table, such as NSTEP, gives an empty
// picture.
std::string displayPictureOf(const core::Context& cx, std::string_view variable) {
    for (const FieldInfo& i : kInfo)
        if (variable == i.variable) return pictureText(cx, i.picture, i.pictureIsVariable);
    for (const FigureInfo& i : kFigures)
        if (variable == i.variable) return pictureText(cx, i.picture, i.pictureIsVariable);
    return {};
}

void createScreenValues(xbase::Runtime& rt) {
    for (Field f : kAllFields) {
        switch (kindOf(f)) {
            case FieldKind::Text:
                // A text field starts as blanks of its width, for example CSAY01 as 20 spaces and
                // CSAY03 as one space.
                rt.set(variableOf(f), Value::text(std::string(static_cast<std::size_t>(textWidthOf(f)), ' ')));
                break;
            case FieldKind::Number: rt.set(variableOf(f), Value::integer(0)); break;
            case FieldKind::Date: rt.set(variableOf(f), Value::date(0)); break;
        }
    }
    // The four name displays are 60 blanks each, whatever width the codes they name have.
    for (const char* n : {kTypeName, kCompanyName, kProductName, kSubconName})
        rt.set(n, Value::text(std::string(60, ' ')));
    rt.set(kPosition, Value::text("0/0"));
    // The figures are set both under their CSAY names and under NET..GTOTAL, so each figure exists
    // twice, starting at 0.
    for (const char* n : {kNet, kUnit, kQty, kAmount, kTotal, kAmVat, kGTotal, "NET", "UNIT", "QTY", "AMOUNT", "TOTAL",
                          "AMVAT", "GTOTAL"})
        rt.set(n, Value::integer(0));
    rt.set("CSSAY1", Value::text("PRICE"));
    rt.set("CSSAY2", Value::text("Kg./Kg."));
    rt.set("CSSAY3", Value::text("SAVED"));
    rt.set("NSTEP", Value::integer(0));
    rt.set("NPOS", Value::integer(0));
}

// Sets the names to an empty Value rather than removing them.
void removeScreenValues(xbase::Runtime& rt) {
    for (Field f : kAllFields) rt.set(variableOf(f), Value());
    for (const char* n : kOthers) rt.set(n, Value());
}

}  // namespace weighing
