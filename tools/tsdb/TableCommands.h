#pragma once
// The table commands of tsdb: info, dump, index, seek, check, repair.
#include "Commands.h"

namespace tsdb {

int runInfo(const Args& args);
int runDump(const Args& args);
int runIndex(const Args& args);
int runSeek(const Args& args);
int runCheck(const Args& args);
int runRepair(const Args& args);

}  // namespace tsdb
