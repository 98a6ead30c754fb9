#pragma once
// The audit trail of a test site as the tests compare it: each record, in the order the
// table holds them, as "description|old|new|ticket|staff" with trailing blanks removed.
#include <string>
#include <vector>

namespace testsupport {

// The records of Audit.dbf in `folder` (read shared: a program may hold it open).
std::vector<std::string> auditRecords(const std::string& folder);

}  // namespace testsupport
