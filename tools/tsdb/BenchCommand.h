#pragma once
// tsdb bench: the table workload of the benchmark notes on generated weighing data.
#include "Commands.h"

namespace tsdb {

int runBench(const Args& args);

}  // namespace tsdb
