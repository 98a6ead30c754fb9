/*
 * Implements the expression operators on Value. Sums, differences and products of two integers
 * stay integers while no 64-bit overflow occurs (and, for products, while below 2^53); otherwise
 * the result is made a double through makeDouble. Text + and - build their result in the moved-in
 * left operand's own buffer. Dates move by whole days. Every comparison first reduces its operands
 * to a three-way order and fromOrder turns that into a logical. A type mismatch or zero divisor
 * goes through rt.raise with an operator-specific code, and whatever raise returns becomes the
 * operator's result.
 */
#include "xbase/Operators.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "xbase/Numbers.h"
#include "xbase/Runtime.h"

namespace xbase {

namespace {

// Above 2^53 a double cannot hold every integer, so opMul keeps products from this bound up as
// doubles.
constexpr double kExactInt = 9007199254740992.0;  // 2^53

Value argError(Runtime& rt, int sub, const char* op, const Value& a, const Value& b) {
    return rt.raise(argumentError(sub, op, {a, b}));
}

int maxDec(const Value& a, const Value& b) { return a.decimals() > b.decimals() ? a.decimals() : b.decimals(); }

int clampDec(int d) { return d > 99 ? 99 : d; }

std::int32_t dateShift(std::int32_t jdn, double days) {
    double r = static_cast<double>(jdn) + std::trunc(days);
    if (!(r > 0)) return 0;
    if (r > 2147483647.0) return 0;
    return static_cast<std::int32_t>(r);
}

Value textOverflow(Runtime& rt, const char* op, const Value& a, const Value& b) {
    return rt.raise(stringOverflowError(1209, op, {a, b}));
}

}  // namespace

Value negateNumber(const Value& n) {
    if (n.isInteger()) {
        std::int64_t v = n.intValue();
        // Negating the lowest int64 would overflow, so it becomes the double 9223372036854775808
        // with 0 decimals.
        if (v == std::numeric_limits<std::int64_t>::min()) return makeDouble(-static_cast<double>(v), 0);
        return Value::integer(-v, defaultIntWidth(-v));
    }
    double d = -n.num();
    return Value::number(d, defaultDoubleWidth(d), n.decimals());
}

Value opAdd(Runtime& rt, Value&& a, Value&& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.isInteger() && b.isInteger()) {
            std::int64_t r;
            // On overflow the sum is redone in doubles, e.g. INT64_MAX + 1 becomes a double with 0
            // decimals.
            if (!__builtin_add_overflow(a.intValue(), b.intValue(), &r)) return Value::integer(r, defaultIntWidth(r));
            return makeDouble(a.num() + b.num(), 0);
        }
        return makeDouble(a.num() + b.num(), maxDec(a, b));
    }
    if (a.isText() && b.isText()) {
        std::size_t need = a.str().size() + b.str().size();
        // The limit is checked on the combined length before any memory is reserved or the text
        // changed.
        if (need > rt.maxStringLength) return textOverflow(rt, "+", a, b);
        // Lines are built by joining many short texts: leave room for the next ones.
        if (need > a.str().capacity()) a.str().reserve(need + need / 2 + 16);
        a.str() += b.str();
        return std::move(a);
    }
    if (a.isDate() && b.isNumber()) return Value::date(dateShift(a.jdn(), b.num()));
    if (a.isNumber() && b.isDate()) return Value::date(dateShift(b.jdn(), a.num()));
    // Date plus date adds the right date's day number to the left one, through the same range
    // checks.
    if (a.isDate() && b.isDate()) return Value::date(dateShift(a.jdn(), b.jdn()));
    return argError(rt, 1081, "+", a, b);
}

Value opSub(Runtime& rt, Value&& a, Value&& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.isInteger() && b.isInteger()) {
            std::int64_t r;
            if (!__builtin_sub_overflow(a.intValue(), b.intValue(), &r)) return Value::integer(r, defaultIntWidth(r));
            return makeDouble(a.num() - b.num(), 0);
        }
        return makeDouble(a.num() - b.num(), maxDec(a, b));
    }
    if (a.isText() && b.isText()) {
        // The limit counts the full lengths, blanks included, since the moved blanks stay in the
        // result.
        if (a.str().size() + b.str().size() > rt.maxStringLength) return textOverflow(rt, "-", a, b);
        // The left operand's trailing blanks move to the end of the result.
        std::string& s = a.str();
        std::size_t keep = s.size();
        while (keep > 0 && s[keep - 1] == ' ') --keep;
        std::size_t blanks = s.size() - keep;
        s.resize(keep);
        s += b.str();
        s.append(blanks, ' ');
        return std::move(a);
    }
    if (a.isDate() && b.isNumber()) return Value::date(dateShift(a.jdn(), -b.num()));
    if (a.isDate() && b.isDate()) {
        // Widened to 64 bits before subtracting so that no difference of two int32 day numbers
        // overflows; the result is a day count.
        std::int64_t r = static_cast<std::int64_t>(a.jdn()) - b.jdn();
        return Value::integer(r, defaultIntWidth(r));
    }
    return argError(rt, 1082, "-", a, b);
}

Value opMul(Runtime& rt, const Value& a, const Value& b) {
    if (!a.isNumber() || !b.isNumber()) return argError(rt, 1083, "*", a, b);
    if (a.isInteger() && b.isInteger()) {
        std::int64_t r;
        // Products beyond 2^53 are kept as doubles, as the runtime computes them.
        if (!__builtin_mul_overflow(a.intValue(), b.intValue(), &r) && static_cast<double>(r) < kExactInt &&
            static_cast<double>(r) > -kExactInt)
            return Value::integer(r, defaultIntWidth(r));
        return makeDouble(a.num() * b.num(), 0);
    }
    // Decimals add up, clamped to 99: 2 decimals times 3 decimals gives 5.
    return makeDouble(a.num() * b.num(), clampDec(a.decimals() + b.decimals()));
}

Value opDiv(Runtime& rt, const Value& a, const Value& b) {
    if (!a.isNumber() || !b.isNumber()) return argError(rt, 1084, "/", a, b);
    if (b.num() == 0.0) return rt.raise(zeroDivisorError(1340, "/", {a, b}));
    // The quotient's decimals come from the settings, not from the operands.
    return makeDouble(a.num() / b.num(), rt.settings.decimals);
}

Value opMod(Runtime& rt, const Value& a, const Value& b) {
    if (!a.isNumber() || !b.isNumber()) return argError(rt, 1085, "%", a, b);
    if (b.num() == 0.0) return rt.raise(zeroDivisorError(1341, "%", {a, b}));
    double r;
    // A divisor of -1 takes the else-if branch, since the lowest int64 % -1 overflows; every
    // integer modulo -1 is 0 anyway.
    if (a.isInteger() && b.isInteger() && b.intValue() != -1)
        r = static_cast<double>(a.intValue() % b.intValue());
    else if (a.isInteger() && b.isInteger())
        r = 0.0;
    else
        r = std::fmod(a.num(), b.num());
    // Replaces a negative zero (e.g. from -4 % 2 or fmod) with a plain 0.0; the sign of any other
    // remainder follows the dividend.
    if (r == 0.0) r = 0.0;
    return makeDouble(r, rt.settings.decimals);
}

Value opPow(Runtime& rt, const Value& a, const Value& b) {
    if (!a.isNumber() || !b.isNumber()) return argError(rt, 1088, "^", a, b);
    return makeDouble(std::pow(a.num(), b.num()), rt.settings.decimals);
}

Value opNegate(Runtime& rt, const Value& a) {
    if (a.isNumber()) return negateNumber(a);
    return rt.raise(argumentError(1080, "-", {a}));
}

Value opNot(Runtime& rt, const Value& a) {
    if (a.isLogical()) return Value::logical(!a.logical());
    return rt.raise(argumentError(1077, ".NOT.", {a}));
}

// Exact off: a longer left text whose first lb bytes match gives 0. Exact on: "A  " against "A"
// trims to length 1 and gives 0, while "AB" against "A" gives 1.
int compareText(std::string_view a, std::string_view b, bool exact) {
    std::size_t la = a.size(), lb = b.size();
    if (exact) {
        // Trailing blanks of the longer text do not count down to the other's length.
        while (la > lb && a[la - 1] == ' ') --la;
        while (lb > la && b[lb - 1] == ' ') --lb;
    }
    std::size_t n = la < lb ? la : lb;
    // memcmp compares bytes as unsigned char, which makes the unsigned ordering.
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (lb > la) return -1;
    if (exact && la > lb) return 1;
    return 0;
}

namespace {

const char* opName(CmpOp op) {
    switch (op) {
        case CmpOp::Eq: return "=";
        case CmpOp::ExactEq: return "==";
        case CmpOp::Ne: return "<>";
        case CmpOp::Lt: return "<";
        case CmpOp::Le: return "<=";
        case CmpOp::Gt: return ">";
        case CmpOp::Ge: return ">=";
    }
    return "=";
}

int opCode(CmpOp op) {
    switch (op) {
        case CmpOp::Eq: return 1071;
        case CmpOp::ExactEq: return 1070;
        case CmpOp::Ne: return 1072;
        case CmpOp::Lt: return 1073;
        case CmpOp::Le: return 1074;
        case CmpOp::Gt: return 1075;
        case CmpOp::Ge: return 1076;
    }
    return 1071;
}

bool fromOrder(CmpOp op, int c) {
    switch (op) {
        case CmpOp::Eq:
        case CmpOp::ExactEq: return c == 0;
        case CmpOp::Ne: return c != 0;
        case CmpOp::Lt: return c < 0;
        case CmpOp::Le: return c <= 0;
        case CmpOp::Gt: return c > 0;
        case CmpOp::Ge: return c >= 0;
    }
    return false;
}

int cmpNumbers(const Value& a, const Value& b) {
    if (a.isInteger() && b.isInteger()) {
        std::int64_t x = a.intValue(), y = b.intValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // An integer meeting a double is compared as a double through num().
    double x = a.num(), y = b.num();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

Value opCompare(Runtime& rt, CmpOp op, const Value& a, const Value& b) {
    // NIL against any other type is unequal: Eq and ExactEq give false, Ne gives true.
    if (a.type() != b.type()) {
        // NIL equals only NIL; ordering against NIL is an error like any type mismatch.
        if ((a.isNil() || b.isNil()) && (op == CmpOp::Eq || op == CmpOp::ExactEq || op == CmpOp::Ne))
            return Value::logical(op == CmpOp::Ne);
        return rt.raise(argumentError(opCode(op), opName(op), {a, b}));
    }
    int c = 0;
    switch (a.type()) {
        case Type::Nil:
            if (op == CmpOp::Eq || op == CmpOp::ExactEq || op == CmpOp::Ne) return Value::logical(op != CmpOp::Ne);
            return rt.raise(argumentError(opCode(op), opName(op), {a, b}));
        case Type::Char:
            if (op == CmpOp::ExactEq)
                c = a.str() == b.str() ? 0 : 1;
            else
                c = compareText(a.str(), b.str(), rt.settings.exact);
            break;
        case Type::Number: c = cmpNumbers(a, b); break;
        case Type::Date: c = a.jdn() < b.jdn() ? -1 : a.jdn() > b.jdn() ? 1 : 0; break;
        // Makes false order below true.
        case Type::Logical: c = static_cast<int>(a.logical()) - static_cast<int>(b.logical()); break;
        case Type::Array:
            // Only == compares arrays: the same array or not.
            if (op != CmpOp::ExactEq) return rt.raise(argumentError(opCode(op), opName(op), {a, b}));
            // Identity decides: two distinct arrays give 1 even when their elements match.
            c = a.sameArray(b) ? 0 : 1;
            break;
    }
    return Value::logical(fromOrder(op, c));
}

// Tests whether the left text occurs inside the right one; an empty left text always gives false.
Value opContains(Runtime& rt, const Value& a, const Value& b) {
    if (!a.isText() || !b.isText()) return rt.raise(argumentError(1109, "$", {a, b}));
    if (a.str().empty()) return Value::logical(false);
    return Value::logical(b.str().find(a.str()) != std::string::npos);
}

}  // namespace xbase
