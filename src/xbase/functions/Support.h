#pragma once
// Helpers shared by the built-in functions: argument errors with the call's arguments
// attached, and texts checked against the runtime's longest-text limit.
#include <cmath>
#include <string>

#include "xbase/Error.h"
#include "xbase/Functions.h"
#include "xbase/Runtime.h"

namespace xbase::fn {

// The argument error of a function (general code 1, substitutable).
inline Value argError(Runtime& rt, Args& a, int subCode, const char* name) {
    return rt.raise(argumentError(subCode, name, a.all()));
}

// A text result of `size` bytes is allowed, or raises a string overflow.
inline bool fits(Runtime& rt, double size) { return size >= 0 && size <= static_cast<double>(rt.maxStringLength); }

inline Value overflow(Runtime& rt, Args& a, const char* name) {
    return rt.raise(stringOverflowError(1234, name, a.all()));
}

// Whole count from a number argument, truncated toward zero and kept within +-9e18
// (callers check the size of what they build against the text limit).
inline double count(const Value& v) {
    double d = v.num();
    if (v.isInteger()) return d > 9e18 ? 9e18 : d < -9e18 ? -9e18 : d;  // already whole
    if (d != d) return 0;                                               // NaN
    if (d > 9e18) return 9e18;
    if (d < -9e18) return -9e18;
    return std::trunc(d);
}

void registerStringFunctions(FunctionRegistry& r);
void registerNumberFunctions(FunctionRegistry& r);
void registerDateFunctions(FunctionRegistry& r);
void registerTimeFunctions(FunctionRegistry& r);
void registerMiscFunctions(FunctionRegistry& r);
void registerThaiFunctions(FunctionRegistry& r);
void registerCalculationFunctions(FunctionRegistry& r);

}  // namespace xbase::fn
