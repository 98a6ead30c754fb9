#pragma once
// Functions that expressions call by name (any letter case). The runtime's library is
// registered when a Runtime is made; upper layers add theirs (RECNO(), TSOUND(), ...) with
// FunctionRegistry::add. Names are resolved when an expression is compiled.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/Value.h"

namespace xbase {

class Runtime;

// The arguments of one call. An argument left out (F(,2)) or missing at the end reads as
// NIL; count() is the number written in the call.
class Args {
public:
    Args(Value* values, int count) : v_(values), n_(count) {}
    int count() const { return n_; }
    const Value& operator[](int i) const { return i < n_ ? v_[i] : nil(); }
    // Writable access for a function that wants to reuse an argument's storage.
    Value& take(int i) { return v_[i]; }
    bool has(int i) const { return i < n_ && !v_[i].isNil(); }
    std::vector<Value> all() const { return std::vector<Value>(v_, v_ + n_); }

private:
    static const Value& nil() {
        static const Value n{};
        return n;
    }
    Value* v_;
    int n_;
};

using Function = std::function<Value(Runtime&, Args&)>;

class FunctionRegistry {
public:
    // Adds or replaces a function. Expressions compiled earlier see a replacement.
    void add(std::string_view name, Function fn);
    // The function of that name, or nullptr. The pointer stays valid while the registry
    // lives.
    const Function* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::unordered_map<std::string, std::unique_ptr<Function>> map_;  // upper-case names
};

}  // namespace xbase
