#pragma once
// The CSV copy of a report saved where the operator chose (the print preview's export).
#include <string>
#include <string_view>

namespace reports {

// Writes `text` whole to `path`: into a file beside it first, put in place only once
// complete, so a full disk or a crash leaves the old file or none, never half a copy.
// False when it could not be written (nothing is left behind then).
bool saveCsvCopy(const std::string& path, std::string_view text);

}  // namespace reports
