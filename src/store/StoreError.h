#pragma once
// Table errors as the runtime's error object (xbase::Error), subsystem "DBFNTX", with the
// general codes and subcodes the error handler and the retrying helpers test for.
#include <string>

#include "xbase/Error.h"

namespace store {

// Subcodes of the table driver.
enum SubCode : int {
    EDBF_OPEN_DBF = 1001,
    EDBF_OPEN_INDEX = 1003,
    EDBF_CREATE_DBF = 1004,
    EDBF_CREATE_INDEX = 1006,
    EDBF_READ = 1010,
    EDBF_WRITE = 1011,
    EDBF_CORRUPT = 1012,
    EDBF_DATATYPE = 1020,
    EDBF_DATAWIDTH = 1021,
    EDBF_UNLOCKED = 1022,
    EDBF_SHARED = 1023,
    EDBF_APPENDLOCK = 1024,
    EDBF_READONLY = 1025,
    EDBF_LIMITEXCEEDED = 1027,
    EDBF_LOCKBUSY = 1035,  // a lock held elsewhere for longer than the wait limit
    EDBF_NOTINDEXED = 1201,
    EDBF_UNSUPPORTED = 1205,
};

// The DOS-style code of a file another station holds in a way this open cannot share.
inline constexpr int kSharingViolation = 32;

// An error of the table driver. `osCode` is the DOS-style code (2 not found, 5 access
// denied, 32 sharing violation, 33 lock violation), 0 when none.
xbase::Error tableError(int genCode, int subCode, std::string description, std::string filename, int osCode = 0);

// A damaged or truncated file: EG_CORRUPTION with a description of what is wrong.
xbase::Error corruption(const std::string& filename, const std::string& what);

}  // namespace store
