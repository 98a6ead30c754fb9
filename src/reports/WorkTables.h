#pragma once
// The per-user work tables of a report run in the work folder (CDRV4): R_<user> (alias
// RepPrn) holding the report format file line by line, and D_<user> (alias RepData), the
// columnar report's data, both opened by core::openWorkTable.
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "store/Schemas.h"

namespace reports {

// The format file of a report code: the trimmed code + ".txt" in the table folder CDRV1.
std::string formatFile(core::Context& cx, std::string_view reportCode);

enum class FormatLoad { Loaded, NotFound, Busy };

// Reads the format file of the report into R_<user> (opened as RepPrn, waiting up to 5
// seconds, and left selected). The caller tells the operator what a failure means for it.
FormatLoad loadFormat(core::Context& cx, std::string_view reportCode);

// The lines of the format table, first to last, trailing blanks removed.
std::vector<std::string> formatLines(store::Table& repPrn);

}  // namespace reports
