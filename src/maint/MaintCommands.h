#pragma once
// The file-maintenance actions of the command line, for scheduled jobs: FILE INDEX of
// every table, the weighing backup between two dates and its restore, without dialogs.
// Messages go to the context's operator (stderr on the command line); the status lines
// of FILE INDEX to `out`. Each returns the command line's exit code (core/ExitCodes.h):
// done, failed (the system's message said why) or busy (a table in use elsewhere).
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Context.h"

namespace maint {

int reindexCommand(core::Context& cx, std::FILE* out);
// The weighings weighed out from `from` to `to` (day numbers); an existing `file` is
// replaced.
int backupCommand(core::Context& cx, std::int32_t from, std::int32_t to, const std::string& file, std::FILE* out);
int restoreCommand(core::Context& cx, const std::string& file, std::FILE* out);

}  // namespace maint
