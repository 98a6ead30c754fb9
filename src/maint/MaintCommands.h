#pragma once
// The file-maintenance actions of the command line, for scheduled jobs: FILE INDEX of
// every table, the weighing backup between two dates and its restore, without dialogs.
// Messages go to the context's operator (stderr on the command line); the status lines
// of FILE INDEX to `out`. Each returns the exit code: 0 done, 1 refused or failed (the
// system's message said why), 2 a table in use elsewhere.
#include <cstdio>
#include <string>

#include "core/Context.h"

namespace maint {

int reindexCommand(core::Context& cx, std::FILE* out);
// FROM and TO as dd/mm/yyyy; an existing OUT is replaced.
int backupCommand(core::Context& cx, const std::string& from, const std::string& to, const std::string& file,
                  std::FILE* out);
int restoreCommand(core::Context& cx, const std::string& file, std::FILE* out);

}  // namespace maint
