/*
 * Builds the error objects of the expression language and the message text the handler shows for
 * them. Each factory fills the general code, subsystem, sub-code, description and operation
 * through the constructor. It then sets the flags that tell the handler which answers it may
 * offer.
 */
#include "xbase/Error.h"

#include <utility>

namespace xbase {

Error::Error(int gen, std::string subsys, int sub, std::string desc, std::string op)
    : genCode(gen),
      subsystem(std::move(subsys)),
      subCode(sub),
      description(std::move(desc)),
      operation(std::move(op)) {}

const char* Error::what() const noexcept {
    // what() is noexcept, so a failure while building the text falls back to a fixed word. what_
    // holds the text, so the returned pointer stays valid until the next call.
    try {
        what_ = ERRORMESSAGE(*this);
    } catch (...) {
        return "error";
    }
    return what_.c_str();
}

std::string ERRORMESSAGE(const Error& e) {
    std::string m;
    // An operating-system code replaces the Error or Warning word, as in "(DOS Error n) BASE/...".
    if (e.osCode == 0) {
        m = e.severity > 1 ? "Error " : "Warning ";
    } else {
        m = "(DOS Error " + std::to_string(e.osCode) + ") ";
    }
    m += e.subsystem.empty() ? std::string("???") : e.subsystem;
    m += e.subCode ? "/" + std::to_string(*e.subCode) : std::string("/???");
    if (!e.description.empty()) m += "  " + e.description;
    // A file name, when set, is shown instead of the operation.
    if (!e.filename.empty()) {
        m += ": " + e.filename;
    } else if (!e.operation.empty()) {
        m += ": " + e.operation;
    }
    return m;
}

std::string placedMessage(const Error& e) {
    std::string m = ERRORMESSAGE(e);
    if (!e.place.empty()) m += " in " + e.place;
    return m;
}

Error argumentError(int subCode, std::string operation, std::vector<Value> args) {
    Error e(EG_ARG, "BASE", subCode, "Argument error", std::move(operation));
    e.args = std::move(args);
    e.canSubstitute = true;
    return e;
}

Error zeroDivisorError(int subCode, std::string operation, std::vector<Value> args) {
    Error e(EG_ZERODIV, "BASE", subCode, "Zero divisor", std::move(operation));
    e.args = std::move(args);
    e.canSubstitute = true;
    return e;
}

Error stringOverflowError(int subCode, std::string operation, std::vector<Value> args) {
    Error e(EG_STROVERFLOW, "BASE", subCode, "String overflow", std::move(operation));
    e.args = std::move(args);
    e.canSubstitute = true;
    return e;
}

Error boundError(int subCode, std::string operation, std::vector<Value> args) {
    Error e(EG_BOUND, "BASE", subCode, "Bound error", std::move(operation));
    e.args = std::move(args);
    return e;
}

Error noVariableError(std::string name) {
    Error e(EG_NOVAR, "BASE", 1003, "Variable does not exist", std::move(name));
    e.canRetry = true;
    e.tries = 1;
    return e;
}

Error noAliasError(std::string alias) {
    Error e(EG_NOALIAS, "BASE", 1002, "Alias does not exist", std::move(alias));
    e.canRetry = true;
    e.tries = 1;
    return e;
}

Error undefinedFunctionError(std::string name) {
    Error e(EG_NOFUNC, "BASE", 1001, "Undefined function", std::move(name));
    // Neither retry nor substitution is offered here: the flags keep their defaults.
    return e;
}

Error syntaxError(std::string text) {
    // The operation is "&", the operator of &name and &( expr ); the failing text goes into args
    // rather than into operation.
    Error e(EG_SYNTAX, "BASE", 1449, "Syntax error", "&");
    e.args = std::vector<Value>{Value::text(std::move(text))};
    return e;
}

Error nestingError(std::string text) {
    Error e(EG_COMPLEXITY, "BASE", 1450, "Expression nested too deeply", "&");
    e.args = std::vector<Value>{Value::text(std::move(text))};
    return e;
}

}  // namespace xbase
