#include "xbase/Expression.h"

#include "xbase/Error.h"

#include "xbase/Nodes.h"
#include "xbase/Parser.h"
#include "xbase/Runtime.h"

namespace xbase {

Expression::Expression(Runtime& rt, std::string text, std::unique_ptr<detail::Node> root)
    : rt_(&rt), text_(std::move(text)), root_(std::move(root)) {}

Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

namespace {

// An error of a text whose place the runtime can name takes that place (an inner text
// that has one already keeps it).
void placeError(Runtime& rt, Error& e, std::string_view text) {
    if (e.place.empty() && rt.placeOf) e.place = rt.placeOf(text);
}

}  // namespace

Expression Expression::compile(Runtime& rt, std::string_view text) {
    try {
        auto root = detail::parseExpression(rt, text);
        return Expression(rt, std::string(text), std::move(root));
    } catch (Error& e) {
        placeError(rt, e, text);
        throw;
    }
}

Value Expression::eval() const {
    try {
        return root_->eval(*rt_);
    } catch (Error& e) {
        placeError(*rt_, e, text_);
        throw;
    }
}

bool Expression::isMemoField() const { return root_->readsMemo(*rt_); }

Value evaluate(Runtime& rt, std::string_view text) { return Expression::compile(rt, text).eval(); }

}  // namespace xbase
