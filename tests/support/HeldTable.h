#pragma once
// Another workstation holding a table open: a child process that opens it (shared or
// alone) and keeps it until this object goes, for the tests of what a station does while
// a table is busy elsewhere.
#include <sys/types.h>

#include <string>

namespace testsupport {

class HeldTable {
public:
    // Returns once the child has the table open.
    HeldTable(const std::string& table, bool exclusive);
    ~HeldTable();
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
    // Ends the child now: the table is free.
    void release();

private:
    pid_t pid_ = -1;
};

}  // namespace testsupport
