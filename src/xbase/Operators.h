#pragma once
// The operators of the expression language with the reference runtime's rules for result
// widths and decimals, text comparison by the EXACT setting, and its error codes. A type
// error or a zero divisor goes through Runtime::raise, so the error hook may substitute
// the result.
#include <string_view>

#include "xbase/Value.h"

namespace xbase {

class Runtime;

Value opAdd(Runtime& rt, Value&& a, Value&& b);
Value opSub(Runtime& rt, Value&& a, Value&& b);
Value opMul(Runtime& rt, const Value& a, const Value& b);
Value opDiv(Runtime& rt, const Value& a, const Value& b);
Value opMod(Runtime& rt, const Value& a, const Value& b);
Value opPow(Runtime& rt, const Value& a, const Value& b);
Value opNegate(Runtime& rt, const Value& a);
Value opNot(Runtime& rt, const Value& a);

enum class CmpOp { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };
Value opCompare(Runtime& rt, CmpOp op, const Value& a, const Value& b);
Value opContains(Runtime& rt, const Value& a, const Value& b);

// The number with its sign turned: the kind and decimals stay, the width follows the new
// value.
Value negateNumber(const Value& n);

// Text ordering as = and < see it. With exact off only the right operand's length counts
// ("ABC" = "A", anything = ""); with exact on trailing blanks are ignored down to the
// other operand's length and a shorter text is smaller. Bytes compare unsigned.
int compareText(std::string_view a, std::string_view b, bool exact);

}  // namespace xbase
