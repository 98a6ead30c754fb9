#pragma once
// Report rows of a test, walked once from the first: `at` is the current row.
#include <cstddef>

#include "ui/ColumnarReport.h"

namespace reportstest {

struct SteppedRows : ui::ReportRows {
    std::size_t at = 0;
    bool started = false;
    // The step of next() over `count` rows.
    bool step(std::size_t count) {
        if (started) ++at;
        started = true;
        return at < count;
    }
};

}  // namespace reportstest
