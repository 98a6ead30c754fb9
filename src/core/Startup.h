#pragma once
// The start-up read of the configuration: the process options, every working variable
// (those filled from TRUCK.INI and the others), the read with write-back of defaults,
// and the conversions applied after it, in their order.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Context.h"

namespace core {

// The configuration file a run uses: the command-line argument with ".ini" appended
// when its name has no dot, or TRUCK.INI in the current folder.
std::string configPath(std::optional<std::string_view> argument);

// Dates as dd/mm/yyyy, two-digit years from 1980, tables shared unless asked otherwise.
void setProcessOptions(xbase::Runtime& rt);

// Creates every working variable with its start value: the ones TRUCK.INI fills (empty
// text until read) and the ones it does not (VARFILE, CUSER "", CNOFSCALE 0, CIODIR 0,
// and NIL for the user, scale, result and window objects).
void createWorkingVariables(xbase::Runtime& rt, const std::string& varfile);

// "Default" normalised: a first character outside "+01234" makes the code "0" followed
// by its second and third characters; a second character outside "1234" becomes "1"; a
// third outside "1234" becomes "2". "5x3" gives "013", "+55" gives "+12".
std::string normaliseDefaultScale(std::string_view code);

// Called during the start-up conversions, once the output controller's numbers are read,
// with the reset pattern when the controller's port ("I/O") is above 0 and below 255.
using ResetOutputs = std::function<void(int pattern)>;

// The key of the configuration file whose value is the expression `text` (blanks around
// it ignored), as an error names it: "TRUCK.INI [Condition] Remark1"; "" when no key of
// the file holds that text.
std::string configPlaceOf(const xbase::Runtime& rt, std::string_view text, std::string_view fileName);

// The whole start-up read: options, variables, every key in order with write-back of
// defaults (an error in one of the file's formulas then names its key), then the
// conversions: CHKFONT; CCPORT normalised; NFONTRATIO and CPRNFAC to
// numbers; CNOFSCALE 0, tables closed, at least 100 file handles; the output and timer
// settings and the decimals to numbers; the output reset; CSTABLE at least "2".
// It cannot fail: a missing or unwritable file leaves the defaults.
void readConfiguration(core::Context& cx, const std::string& varfile, const ResetOutputs& reset);

// The screen font OFONT0 as configured: face CFONT0, numeric CWIDTH0 and CHEIGHT0.
struct FontSpec {
    std::string face;
    int width = 0;
    int height = 0;
};
FontSpec screenFont(const core::Context& cx);

}  // namespace core
