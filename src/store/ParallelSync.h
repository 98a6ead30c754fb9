#pragma once
// Flushes several files to disk at once. A commit flushes the table and each of its open
// indexes; each flush waits for the disk, and waiting for them side by side instead of one
// after another makes a durable commit about as slow as its slowest file rather than the
// sum of all. Returns when every file is on disk; the first failure is raised.
#include <vector>

namespace store {

class OsFile;

void syncFiles(const std::vector<OsFile*>& files);

}  // namespace store
