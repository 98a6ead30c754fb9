#pragma once
// An expression of the system's expression language, compiled once from its text into a
// tree and evaluated as often as needed. Formulas of TRUCK.INI, ticket script lines,
// report format lines and the export script are all compiled at run time through this.
//
// What an expression may name: working variables, fields of open tables (alias->field,
// or a bare field name of the selected work area, which is tried before a working
// variable of that name), literals (numbers, texts in '' "" or [], .T. .F. .Y. .N., NIL),
// the operators with the reference runtime's precedence, function calls in any letter
// case, alias->( expr ), &name and &( expr ), assignments to working variables (:=, +=,
// ++, ...) and comma lists ( a, b ).
#include <memory>
#include <string>
#include <string_view>

#include "xbase/Value.h"

namespace xbase {

class Runtime;

namespace detail {
class Node;
}

class Expression {
public:
    // Compiles the text against the runtime (its functions are resolved now; names are
    // bound at the first evaluation). Throws Error: a syntax error (BASE 1449), an unknown
    // function (BASE 1001) or nesting deeper than the limit (BASE 1450).
    static Expression compile(Runtime& rt, std::string_view text);

    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();

    // Evaluates the expression; throws Error for a run-time error that the runtime's error
    // hook does not substitute.
    Value eval() const;

    const std::string& text() const { return text_; }
    // For TYPE(): true when the whole expression is a memo field.
    bool isMemoField() const;

    // Deepest nesting the compiler accepts, and how deep the tree may grow.
    static constexpr int kMaxDepth = 256;

private:
    Expression(Runtime& rt, std::string text, std::unique_ptr<detail::Node> root);
    Runtime* rt_;
    std::string text_;
    std::unique_ptr<detail::Node> root_;
};

// Compiles and evaluates a text once.
Value evaluate(Runtime& rt, std::string_view text);

}  // namespace xbase
