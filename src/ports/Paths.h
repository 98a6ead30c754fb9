#pragma once
// File names as the system's settings and callers write them ("C:\DATA\WData",
// ".\sounds\TSound01.wav", "company" for "Company.dbf") mapped onto this file system:
// backslashes become slashes, and every path component that does not exist with that
// exact spelling is matched without regard to case against the names in its folder, so
// all callers reach the same files whatever letter case they use.
#include <string>
#include <string_view>

namespace ports {

// Backslashes to slashes, nothing else.
std::string toNativeSeparators(std::string_view path);

// The existing file or folder that `path` names, matched component by component without
// regard to case; components that match nothing are kept as written (so a file about to
// be created gets the caller's spelling inside the folder that was found).
std::string resolvePath(std::string_view path);

// True when resolvePath(path) names an existing file or folder.
bool pathExists(std::string_view path);

}  // namespace ports
