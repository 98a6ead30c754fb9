#pragma once
// Builds the evaluation tree of an expression text, with the reference runtime's operator
// precedence (tightest first): postfix ++ -- and alias ->; prefix ++ --; unary - +;
// ** ^ (left to right); * / %; + -; < <= > >= $; = == != <> #; .NOT. !; .AND.; .OR.;
// := and the compound assignments (right to left). Constant integer arithmetic is folded
// while compiling, as the runtime's compiler does (4/2 is the integer 2, not 2.00), and
// x .AND. .F., x .OR. .T. and their kin are reduced the same way.
#include <string_view>

#include "xbase/Nodes.h"

namespace xbase {

class Runtime;

namespace detail {

// Throws Error on a syntax error, an unknown function or too deep nesting.
NodePtr parseExpression(Runtime& rt, std::string_view text);

}  // namespace detail
}  // namespace xbase
