#pragma once
// The working variables: one table of named values, names without regard to letter case.
// A variable, once made, keeps its place for the life of the table, so compiled
// expressions and C++ code may hold a reference to its value.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/Value.h"

namespace xbase {

class Variables {
public:
    Variables() = default;
    Variables(const Variables&) = delete;
    Variables& operator=(const Variables&) = delete;

    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The value, or nullptr when there is no such variable.
    Value* find(std::string_view name);
    const Value* find(std::string_view name) const;
    // The value, or NIL when there is no such variable.
    const Value& get(std::string_view name) const;
    // Makes the variable (NIL) when missing; the reference stays valid.
    Value& define(std::string_view name);
    void set(std::string_view name, Value v) { define(name) = std::move(v); }

    // Names in the order they were made, as first written.
    std::vector<std::string> names() const;
    std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        std::string name;
        Value value;
    };
    std::deque<Slot> slots_;
    std::unordered_map<std::string, Slot*> index_;  // key: upper-case name
};

}  // namespace xbase
