/*
 * Derives the weighing figures with the expression runtime's own ROUND, ABS and arithmetic
 * operators, so they match the same formula written in a script. deriveFigures chains net weight,
 * unit count, quantity, amount and the tax split in that order, each step feeding the next;
 * publishFigures then copies the results into runtime variables.
 */
#include "weighing/Calculation.h"

#include <string_view>
#include <utility>
#include <vector>

#include "xbase/Functions.h"
#include "xbase/Operators.h"
#include "xbase/Runtime.h"

namespace weighing {

namespace {

using xbase::Value;

// Looks the function up by name in the runtime's table and calls it with the arguments as a
// counted array.
Value call(xbase::Runtime& rt, std::string_view name, std::vector<Value> args) {
    const xbase::Function* fn = rt.functions().find(name);
    xbase::Args a(args.data(), static_cast<int>(args.size()));
    return (*fn)(rt, a);
}

Value round(xbase::Runtime& rt, Value x, int decimals) {
    return call(rt, "ROUND", {std::move(x), Value::integer(decimals)});
}

// A blank or missing number counts as 0, as an empty field does.
Value num(const Value& v) { return v.isNumber() ? v : Value::integer(0); }

std::string_view trimmed(const std::string& s) {
    std::string_view v(s);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

}  // namespace

Figures deriveFigures(xbase::Runtime& rt, const CalcInput& in) {
    Figures f;
    Value zero = Value::integer(0);
    if (in.netCounts) {
        // The net weight is the absolute difference, so it is the same whichever weight is
        // heavier: 12000 in and 4000 out give 8000.
        f.net = call(rt, "ABS", {xbase::opSub(rt, num(in.w1), num(in.w2))});
    } else {
        f.net = zero;
    }
    Value rate = num(in.rate);
    Value netAdj = xbase::opAdd(rt, Value(f.net), num(in.adjW1));
    // With rate 1000, net 8000, adjustment 50 and 3 decimals, the unit count is ROUND(8050/1000,
    // 3) = 8.05; a zero rate skips the division and keeps 8050.
    if (rate.num() != 0) {
        f.unit = round(rt, xbase::opDiv(rt, netAdj, rate), in.unitDec);
    } else {
        f.unit = netAdj;
    }
    f.qty = xbase::opAdd(rt, Value(f.unit), num(in.adjW2));

    std::string_view factor = trimmed(in.factor);
    // Factor 4 prices per trip, so the price is the amount as it stands; factor 0 charges nothing;
    // any other factor multiplies quantity by price.
    if (factor == "4") {
        f.amount = num(in.price);
    } else if (factor == "0") {
        f.amount = zero;
    } else {
        f.amount = round(rt, xbase::opMul(rt, f.qty, num(in.price)), in.amtDec);
    }

    Value vat = num(in.vatRate);
    Value hundred = Value::integer(100);
    // With case Y or a zero rate, tax goes on top: amount 1000 at 7% gives TOTAL 1000, AMVAT 70,
    // GTOTAL 1070; otherwise the price holds the tax and 1070 splits into AMVAT ROUND(1070*7/107)
    // = 70 and TOTAL 1000.
    if (trimmed(in.vatCase) == "Y" || vat.num() == 0) {
        f.total = xbase::opAdd(rt, Value(f.amount), num(in.adjM));
        f.amvat = round(rt, xbase::opDiv(rt, xbase::opMul(rt, f.total, vat), hundred), in.amVatDec);
        f.gtotal = xbase::opAdd(rt, Value(f.total), Value(f.amvat));
    } else {
        f.gtotal = xbase::opAdd(rt, Value(f.amount), num(in.adjM));
        Value divisor = xbase::opAdd(rt, Value(hundred), Value(vat));
        f.amvat = round(rt, xbase::opDiv(rt, xbase::opMul(rt, f.gtotal, vat), divisor), in.amVatDec);
        f.total = xbase::opSub(rt, Value(f.gtotal), Value(f.amvat));
    }
    return f;
}

void publishFigures(xbase::Runtime& rt, const Figures& f) {
    rt.set("NET", f.net);
    rt.set("UNIT", f.unit);
    rt.set("QTY", f.qty);
    rt.set("AMOUNT", f.amount);
    rt.set("TOTAL", f.total);
    rt.set("AMVAT", f.amvat);
    rt.set("GTOTAL", f.gtotal);
}

}  // namespace weighing
