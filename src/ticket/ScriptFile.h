#pragma once
// Which ticket script a transaction prints with, and reading a script file. Scripts live
// in the table folder (CDRV1): "ticket1.txt" / "ticket1X.txt" while the truck is weighed
// in only (status "1"), "ticket2.txt" / "ticket2X.txt" otherwise, the "X" ones for the
// second format; a file named after the truck type (its first 7 characters + "1.txt",
// "1X.txt", "2.txt" or "2X.txt") is taken instead when it exists.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ticket {

// The longest script line kept; the rest of a longer line is dropped.
inline constexpr size_t kScriptLineWidth = 200;

struct ScriptNames {
    std::string typeFile;     // "" when the type code gives no file name (empty, or a path)
    std::string generalFile;  // "ticket1.txt" ...
};

// `format` 1 is the first format, 2 the "X" format.
ScriptNames scriptNames(std::string_view stat, int format, std::string_view cartype);

// The script file in `folder` (with its trailing separator): the type-specific one when
// it exists, else the general one, whether it exists or not.
std::string chooseScript(const std::string& folder, std::string_view stat, int format, std::string_view cartype);

// Splits a script file's bytes into lines (CR LF, LF or CR end a line; a Ctrl-Z ends the
// file), each cut to its first 200 characters.
std::vector<std::string> splitScriptLines(std::string_view bytes);

// The lines of a script file; nullopt when it cannot be read.
std::optional<std::vector<std::string>> readScriptLines(const std::string& path);

}  // namespace ticket
