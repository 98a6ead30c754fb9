#pragma once
// The site's formulas (the Condition section of TRUCK.INI), each compiled once while the
// weighing screen is open and evaluated as often as the entry needs.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/Expression.h"
#include "xbase/Runtime.h"

namespace weighing {

class Formulas {
public:
    explicit Formulas(xbase::Runtime& rt) : rt_(rt) {}

    // The value of the formula held in working variable `variable`; NIL when it is empty.
    // Compile and run-time errors are raised.
    xbase::Value eval(std::string_view variable);
    // The same, raising a data type error when the value is not of the type asked for
    // ('C', 'N' or 'L').
    xbase::Value evalAs(std::string_view variable, char type);
    // True when the variable holds a formula (not blank).
    bool has(std::string_view variable) const;
    void clear() { compiled_.clear(); }

private:
    xbase::Runtime& rt_;
    std::unordered_map<std::string, std::unique_ptr<xbase::Expression>> compiled_;  // by text
};

}  // namespace weighing
