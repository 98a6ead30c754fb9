// Functions about values as such: TRANSFORM, TYPE, VALTYPE, EMPTY, DESCEND, HB_VALTOSTR.
#include "xbase/Dates.h"
#include "xbase/Expression.h"
#include "xbase/Numbers.h"
#include "xbase/Transform.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

Value TRANSFORM(Runtime& rt, Args& a) {
    const Value &v = a[0], &pic = a[1];
    if (v.isNil() || !(pic.isText() || pic.isNil())) return argError(rt, a, 1122, "TRANSFORM");
    std::string r = transform(v, pic.isText() ? std::string_view(pic.str()) : std::string_view(), rt.settings);
    return Value::text(std::move(r));
}

Value VALTYPE(Runtime&, Args& a) { return Value::text(std::string(1, a[0].typeLetter())); }

// TYPE("expr"): compiles and evaluates the text and gives its type letter: "U" for NIL or
// an unknown name, "UE" for a text that does not compile or fails, "UI" when it calls a
// function nobody registered, "M" for a memo field.
Value TYPE(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1121, "TYPE");
    if (rt.macroDepth >= rt.maxMacroDepth) return Value::text("UE");
    struct Guard {
        Runtime& rt;
        explicit Guard(Runtime& r) : rt(r) { ++rt.macroDepth; }
        ~Guard() { --rt.macroDepth; }
    } guard(rt);
    try {
        Expression e = Expression::compile(rt, a[0].str());
        if (e.isMemoField()) return Value::text("M");
        Value v = e.eval();
        return Value::text(std::string(1, v.typeLetter()));
    } catch (const Error& err) {
        if (err.genCode == EG_NOFUNC) return Value::text("UI");
        if (err.genCode == EG_NOVAR || err.genCode == EG_NOALIAS) return Value::text("U");
        return Value::text("UE");
    }
}

Value EMPTY(Runtime&, Args& a) {
    const Value& v = a[0];
    switch (v.type()) {
        case Type::Char:
            for (char c : v.str())
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return Value::logical(false);
            return Value::logical(true);
        case Type::Number: return Value::logical(v.num() == 0.0);
        case Type::Date: return Value::logical(v.jdn() == 0);
        case Type::Logical: return Value::logical(!v.logical());
        case Type::Array: return Value::logical(v.length() == 0);
        case Type::Nil: break;
    }
    return Value::logical(true);
}

// A value that sorts the other way round: texts byte by byte, numbers negated, dates as
// a number counted back from a fixed day, logicals inverted.
Value DESCEND(Runtime& rt, Args& a) {
    const Value& v = a[0];
    switch (v.type()) {
        case Type::Char: {
            std::string s = v.str();
            for (char& c : s) c = static_cast<char>((256 - static_cast<unsigned char>(c)) & 0xFF);
            return Value::text(std::move(s));
        }
        case Type::Number: return makeDouble(-v.num(), rt.settings.decimals);
        case Type::Date: return Value::integer(5231808 - static_cast<std::int64_t>(v.jdn()));
        case Type::Logical: return Value::logical(!v.logical());
        case Type::Array:
        case Type::Nil: break;
    }
    return Value();
}

Value HB_VALTOSTR(Runtime& rt, Args& a) {
    const Value& v = a[0];
    switch (v.type()) {
        case Type::Char: return v;
        case Type::Number:
            return Value::text(rt.settings.fixed ? formatNumberFixed(v, rt.settings.decimals) : formatNumberDefault(v));
        case Type::Date: return Value::text(dtoc(v.jdn(), rt.settings.dateFormat()));
        case Type::Logical: return Value::text(v.logical() ? ".T." : ".F.");
        case Type::Array:
        case Type::Nil: break;
    }
    return Value::text("NIL");
}

}  // namespace

void registerMiscFunctions(FunctionRegistry& r) {
    r.add("TRANSFORM", TRANSFORM);
    r.add("VALTYPE", VALTYPE);
    r.add("TYPE", TYPE);
    r.add("EMPTY", EMPTY);
    r.add("DESCEND", DESCEND);
    r.add("HB_VALTOSTR", HB_VALTOSTR);
}

}  // namespace xbase::fn
