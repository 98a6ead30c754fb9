#pragma once
// The one-line result form of `tsdb eval` and of the regression-vector test:
// "T<TAB>text", T the type letter; for C the bytes between double quotes (CP874 as they
// are), for N the value as STR() shows it without leading blanks, for D "YYYYMMDD" or
// EMPTY, for L .T. or .F., for U NIL.
#include <string>

#include "xbase/Value.h"

namespace xbase {

// The text part alone (without the letter and the TAB; texts without quotes).
std::string resultText(const Value& v);
// "T\ttext" as tsdb eval prints it.
std::string resultLine(const Value& v);

}  // namespace xbase
