#pragma once
// Where an output the operator names may not go. A report, ticket or audit file, a
// backup or an export is written whole over whatever stands under its name; named after
// a file of the site, it would replace a table under the stations, which would go on
// saving into the unlinked old file and lose every save. So an output is refused when
// it is a table, index or save journal of the site (in the folders the settings name),
// the settings file, or any file a station has open as a table (another site's, a work
// table): the same file under any spelling, link or letter case.
#include <optional>
#include <string>

#include "core/Context.h"

namespace core {

// Nothing when `path` may be written as an output; otherwise why not, to be told.
std::optional<std::string> outputRefusal(const Context& cx, const std::string& path);

}  // namespace core
