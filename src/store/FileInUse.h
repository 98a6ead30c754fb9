#pragma once
// Whether a file is open as a table or index somewhere: by some station (it holds the
// file in a share mode) or by this process. The look disturbs none of the locks this
// process holds on the file.
#include <string>

namespace store {

bool fileInUse(const std::string& path);

}  // namespace store
