/*
 * Sets up a runtime's clock and function library, and routes raised errors through the
 * substitution hook.
 */
#include "xbase/Runtime.h"

namespace xbase {

Runtime::Runtime(ports::Clock* clock) : hook_(&Runtime::defaultErrorHook) {
    setClock(clock);
    registerBuiltinFunctions(functions_);
}

void Runtime::setClock(ports::Clock* clock) {
    if (clock) {
        clock_ = clock;
        return;
    }
    // The system clock is made once and reused by later null calls.
    if (!ownClock_) ownClock_ = std::make_unique<ports::SystemClock>();
    clock_ = ownClock_.get();
}

std::optional<Value> Runtime::defaultErrorHook(const Error& e) {
    if (e.genCode == EG_ZERODIV) return Value::integer(0);
    return std::nullopt;
}

Value Runtime::raise(Error e) {
    // An error that does not allow a substitute always throws, whatever the hook.
    if (e.canSubstitute && hook_) {
        if (auto v = hook_(e)) return std::move(*v);
    }
    throw e;
}

}  // namespace xbase
