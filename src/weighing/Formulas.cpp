/*
 * Evaluates formula text held in working variables and keeps one compiled expression for each
 * distinct trimmed text, so repeated evaluation skips compiling; evalAs adds a type check.
 */
#include "weighing/Formulas.h"

#include "xbase/Error.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

std::string textOf(const xbase::Runtime& rt, std::string_view variable) {
    const xbase::Value& v = rt.get(variable);
    return v.isText() ? std::string(xbase::trimBlanks(v.str())) : std::string();
}

}  // namespace

bool Formulas::has(std::string_view variable) const { return !textOf(rt_, variable).empty(); }

xbase::Value Formulas::eval(std::string_view variable) {
    std::string text = textOf(rt_, variable);
    if (text.empty()) return {};
    // The cache key is the text, not the variable. Two variables with the same formula share one
    // entry, and a changed formula compiles anew while the old entry stays until clear().
    auto it = compiled_.find(text);
    if (it == compiled_.end())
        it = compiled_.emplace(text, std::make_unique<xbase::Expression>(xbase::Expression::compile(rt_, text))).first;
    return it->second->eval();
}

xbase::Value Formulas::evalAs(std::string_view variable, char type) {
    xbase::Value v = eval(variable);
    // Example: asked for 'L' but the formula gives 'N': the value is thrown in the error's args.
    if (v.typeLetter() != type) {
        xbase::Error e(xbase::EG_DATATYPE, "BASE", 1068, "Data type error", std::string(variable));
        e.args = std::vector<xbase::Value>{v};
        throw e;
    }
    return v;
}

}  // namespace weighing
