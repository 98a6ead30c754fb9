#include "weighing/ScreenValues.h"

#include <string>

namespace weighing {

using xbase::Value;

namespace {

struct FieldInfo {
    const char* variable;
    FieldKind kind;
    int width;
};

constexpr std::array<FieldInfo, kFieldCount> kInfo = {{
    {"CSAY01", FieldKind::Text, 20},   {"CSAY02", FieldKind::Text, 10},
    {"CSAY03", FieldKind::Text, 1},    {"CSAY04", FieldKind::Text, 10},
    {"CSAY05", FieldKind::Text, 1},    {"CSAY06", FieldKind::Text, 10},
    {"CSAY07", FieldKind::Text, 10},   {"CSAY08", FieldKind::Text, 20},
    {"CSAY09", FieldKind::Text, 20},   {"CSAY10", FieldKind::Text, 20},
    {"CSAY16", FieldKind::Number, 0},  {"CSAY17", FieldKind::Number, 0},
    {"CSAY18", FieldKind::Number, 0},  {"CSAY19", FieldKind::Text, 10},
    {"CSAY20", FieldKind::Date, 0},    {"CSAY21", FieldKind::Text, 8},
    {"CSAY22", FieldKind::Number, 0},  {"CSAY23", FieldKind::Text, 10},
    {"CSAY24", FieldKind::Date, 0},    {"CSAY25", FieldKind::Text, 8},
    {"CSAY26", FieldKind::Number, 0},  {"CSAY28", FieldKind::Number, 0},
    {"CSAY30", FieldKind::Number, 0},  {"CSAY33", FieldKind::Number, 0},
}};

const FieldInfo& info(Field f) { return kInfo[static_cast<std::size_t>(f)]; }

const char* const kOthers[] = {"CSAY11", "CSAY12", "CSAY13", "CSAY14", "CSAY15", "CSAY27",
                               "CSAY29", "CSAY31", "CSAY32", "CSAY34", "CSAY35", "CSAY36",
                               "CSSAY1", "CSSAY2", "CSSAY3", "NSTEP",  "NPOS",   "NET",
                               "UNIT",   "QTY",    "AMOUNT", "TOTAL",  "AMVAT",  "GTOTAL", "CSCALEIN", "CSCALEOUT"};

}  // namespace

const char* variableOf(Field f) { return info(f).variable; }
int textWidthOf(Field f) { return info(f).width; }
FieldKind kindOf(Field f) { return info(f).kind; }

std::string padded(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

void createScreenValues(xbase::Runtime& rt) {
    for (Field f : kAllFields) {
        switch (kindOf(f)) {
            case FieldKind::Text: rt.set(variableOf(f), Value::text(std::string(static_cast<std::size_t>(textWidthOf(f)), ' '))); break;
            case FieldKind::Number: rt.set(variableOf(f), Value::integer(0)); break;
            case FieldKind::Date: rt.set(variableOf(f), Value::date(0)); break;
        }
    }
    for (const char* n : {kTypeName, kCompanyName, kProductName, kSubconName})
        rt.set(n, Value::text(std::string(60, ' ')));
    rt.set(kPosition, Value::text("0/0"));
    for (const char* n : {kNet, kUnit, kQty, kAmount, kTotal, kAmVat, kGTotal, "NET", "UNIT", "QTY",
                          "AMOUNT", "TOTAL", "AMVAT", "GTOTAL"})
        rt.set(n, Value::integer(0));
    rt.set("CSSAY1", Value::text("PRICE"));
    rt.set("CSSAY2", Value::text("Kg./Kg."));
    rt.set("CSSAY3", Value::text("SAVED"));
    rt.set("NSTEP", Value::integer(0));
    rt.set("NPOS", Value::integer(0));
}

void removeScreenValues(xbase::Runtime& rt) {
    for (Field f : kAllFields) rt.set(variableOf(f), Value());
    for (const char* n : kOthers) rt.set(n, Value());
}

}  // namespace weighing
