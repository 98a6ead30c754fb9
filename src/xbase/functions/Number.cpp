// Number functions: INT, ROUND, ABS, MIN, MAX, MOD, LOG, EXP, SQRT and the number-text
// helpers LENNUM and HB_NTOS.
#include <cmath>

#include "xbase/Numbers.h"
#include "xbase/Operators.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

Value INT(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1090, "INT");
    const Value& v = a[0];
    if (v.isInteger()) return v;
    return makeWhole(truncCorrected(v.num()), v.width());
}

Value ROUND(Runtime& rt, Args& a) {
    if (!a[0].isNumber() || !a[1].isNumber()) return argError(rt, a, 1094, "ROUND");
    const Value& v = a[0];
    double nd = count(a[1]);
    int n = nd > 60 ? 60 : nd < -60 ? -60 : static_cast<int>(nd);
    if (n == 0 && v.isInteger()) return v;
    double r = roundHalfAway(v.num(), n);
    if (n > 0) return makeDouble(r, n);
    return makeWhole(r, std::isfinite(r) && std::fabs(r) < 9.2e18 ? defaultIntWidth(static_cast<std::int64_t>(r))
                                                                  : defaultDoubleWidth(r));
}

Value ABS(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1089, "ABS");
    const Value& v = a[0];
    if (v.num() >= 0) return v;
    return negateNumber(v);
}

// MIN and MAX return the chosen argument itself, with its width and decimals; on a tie
// the first one. Numbers, dates and logicals, both of the same type.
Value pick(Runtime& rt, Args& a, bool max, int code, const char* name) {
    const Value &x = a[0], &y = a[1];
    if (x.type() != y.type() || !(x.isNumber() || x.isDate() || x.isLogical())) return argError(rt, a, code, name);
    int order = 0;  // y against x
    if (x.isNumber() && x.isInteger() && y.isInteger())
        order = y.intValue() < x.intValue() ? -1 : y.intValue() > x.intValue() ? 1 : 0;
    else if (x.isNumber())
        order = y.num() < x.num() ? -1 : y.num() > x.num() ? 1 : 0;
    else if (x.isDate())
        order = y.jdn() < x.jdn() ? -1 : y.jdn() > x.jdn() ? 1 : 0;
    else
        order = static_cast<int>(y.logical()) - static_cast<int>(x.logical());
    return (max ? order > 0 : order < 0) ? y : x;
}

Value MAX(Runtime& rt, Args& a) { return pick(rt, a, true, 1093, "MAX"); }
Value MIN(Runtime& rt, Args& a) { return pick(rt, a, false, 1092, "MIN"); }

// MOD(x, y): the remainder with the sign of the divisor; by zero the error hook is asked,
// and x itself is the result when it substitutes.
Value MOD(Runtime& rt, Args& a) {
    const Value &x = a[0], &y = a[1];
    if (!x.isNumber() || !y.isNumber()) return rt.raise(argumentError(1085, "%", {x, y}));
    if (y.num() == 0.0) {
        rt.raise(zeroDivisorError(1341, "%", {x, y}));
        return x;
    }
    double r = std::fmod(x.num(), y.num());
    if (r != 0.0 && ((r < 0) != (y.num() < 0))) r += y.num();
    if (r == 0.0) r = 0.0;
    return makeDouble(r, rt.settings.decimals);
}

Value LOG(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1095, "LOG");
    return makeDouble(std::log(a[0].num()), rt.settings.decimals);
}

Value EXP(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1096, "EXP");
    return makeDouble(std::exp(a[0].num()), rt.settings.decimals);
}

Value SQRT(Runtime& rt, Args& a) {
    if (!a[0].isNumber()) return argError(rt, a, 1097, "SQRT");
    double d = a[0].num();
    return makeDouble(d > 0 ? std::sqrt(d) : 0.0, rt.settings.decimals);
}

std::string shortText(const Value& v) {
    std::string s = formatNumberDefault(v);
    std::size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

Value LENNUM(Runtime&, Args& a) {
    if (!a[0].isNumber()) return Value::integer(0);
    return Value::integer(static_cast<std::int64_t>(shortText(a[0]).size()));
}

Value HB_NTOS(Runtime&, Args& a) {
    if (!a[0].isNumber()) return Value::text("");
    return Value::text(shortText(a[0]));
}

}  // namespace

void registerNumberFunctions(FunctionRegistry& r) {
    r.add("INT", INT);
    r.add("ROUND", ROUND);
    r.add("ABS", ABS);
    r.add("MAX", MAX);
    r.add("MIN", MIN);
    r.add("MOD", MOD);
    r.add("LOG", LOG);
    r.add("EXP", EXP);
    r.add("SQRT", SQRT);
    r.add("LENNUM", LENNUM);
    r.add("HB_NTOS", HB_NTOS);
}

}  // namespace xbase::fn
