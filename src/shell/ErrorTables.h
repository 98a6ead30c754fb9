#pragma once
// The open tables of the work areas as the error report lists them ("DataBases in use").
#include <vector>

#include "core/Context.h"
#include "shell/ErrorReport.h"

namespace shell {

std::vector<OpenTable> openTablesOf(core::Context& cx);

}  // namespace shell
