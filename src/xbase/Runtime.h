#pragma once
// The xBase runtime of one process: the settings, the working variables, the clock that
// DATE(), TIME() and SECONDS() read, the tables that alias->field reaches, the functions
// expressions may call, and the hook that decides what a substitutable error yields.
// The process context owns one; expressions compiled against it keep references into it.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "xbase/Error.h"
#include "xbase/FieldProvider.h"
#include "xbase/Functions.h"
#include "xbase/Settings.h"
#include "xbase/Value.h"
#include "xbase/Variables.h"

namespace xbase {

class Runtime {
public:
    // The clock may be null: the runtime then reads the system clock.
    explicit Runtime(ports::Clock* clock = nullptr);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Settings settings;

    Variables& variables() { return vars_; }
    const Variables& variables() const { return vars_; }
    const Value& get(std::string_view name) const { return vars_.get(name); }
    void set(std::string_view name, Value v) { vars_.set(name, std::move(v)); }
    bool has(std::string_view name) const { return vars_.has(name); }

    ports::Clock& clock() { return *clock_; }
    void setClock(ports::Clock* clock);

    FieldProvider* fieldProvider() const { return fields_; }
    void setFieldProvider(FieldProvider* provider) { fields_ = provider; }

    // A new array of `length` NIL elements, or of the elements given. Its elements are kept
    // until the runtime ends (arrays are made by the system for its reports, a handful
    // per run, never by expressions).
    Value newArray(std::size_t length) { return newArray(std::vector<Value>(length)); }
    Value newArray(std::vector<Value> elements) {
        arrays_.push_back(std::move(elements));
        return Value::array(&arrays_.back());
    }

    FunctionRegistry& functions() { return functions_; }
    const FunctionRegistry& functions() const { return functions_; }

    // Decides a substitutable error: a value to use as the failed operation's result, or
    // nullopt to let the error propagate. The default yields 0 for a division by zero
    // (general code 5), as the system's error handler does, and nothing otherwise.
    using ErrorHook = std::function<std::optional<Value>(const Error&)>;
    void setErrorHook(ErrorHook hook) { hook_ = std::move(hook); }
    static std::optional<Value> defaultErrorHook(const Error& e);
    static std::optional<Value> raiseEveryError(const Error&) { return std::nullopt; }

    // Raises an error: the hook's substitute when the error allows one, else throws it.
    Value raise(Error e);

    // Names where an expression text came from (a key of the configuration file), for an
    // error raised while it is compiled or evaluated; "" when it is not known. Set by
    // whoever loaded the texts.
    std::function<std::string(std::string_view text)> placeOf;

    // Longest text any operation may build; longer raises a string overflow.
    std::size_t maxStringLength = std::size_t(64) << 20;
    // How deeply texts compiled at run time (TYPE(), &macro) may nest.
    int maxMacroDepth = 8;
    int macroDepth = 0;

private:
    std::deque<std::vector<Value>> arrays_;  // before the variables, which may refer to them
    Variables vars_;
    std::unique_ptr<ports::Clock> ownClock_;
    ports::Clock* clock_ = nullptr;
    FieldProvider* fields_ = nullptr;
    FunctionRegistry functions_;
    ErrorHook hook_;
};

// Registers the runtime's function library (done by the Runtime constructor).
void registerBuiltinFunctions(FunctionRegistry& registry);

}  // namespace xbase
