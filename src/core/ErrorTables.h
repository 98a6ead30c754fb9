#pragma once
// The open tables of the work areas as the error report lists them ("DataBases in use").
#include <vector>

#include "core/Context.h"
#include "core/ErrorReport.h"

namespace core {

std::vector<OpenTable> openTablesOf(core::Context& cx);

}  // namespace core
