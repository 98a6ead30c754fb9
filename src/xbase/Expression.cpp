#include "xbase/Expression.h"

#include "xbase/Nodes.h"
#include "xbase/Parser.h"
#include "xbase/Runtime.h"

namespace xbase {

Expression::Expression(Runtime& rt, std::string text, std::unique_ptr<detail::Node> root)
    : rt_(&rt), text_(std::move(text)), root_(std::move(root)) {}

Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Expression Expression::compile(Runtime& rt, std::string_view text) {
    auto root = detail::parseExpression(rt, text);
    return Expression(rt, std::string(text), std::move(root));
}

Value Expression::eval() const { return root_->eval(*rt_); }

bool Expression::isMemoField() const { return root_->readsMemo(*rt_); }

Value evaluate(Runtime& rt, std::string_view text) { return Expression::compile(rt, text).eval(); }

}  // namespace xbase
