#pragma once
// The store's helper process (store_worker) started from a test, and the OS error of an
// open of WData in a folder: what the multi-process tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "store/Table.h"
#include "xbase/Error.h"

namespace storetest {

inline const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/store/store_worker";

// store_worker with these arguments, started.
inline std::unique_ptr<testsupport::ChildProcess> worker(std::vector<std::string> args) {
    args.insert(args.begin(), kWorker);
    auto p = std::make_unique<testsupport::ChildProcess>(args);
    EXPECT_TRUE(p->started());
    return p;
}

// The OS error of an open of WData in `dir` (0: it opened), with the open error's code.
inline int openError(const std::string& dir, bool shared) {
    try {
        store::Table::open(dir + "/WData", store::OpenMode{shared, false});
        return 0;
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_OPEN);
        return e.osCode;
    }
}

}  // namespace storetest
