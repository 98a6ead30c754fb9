#pragma once
// The transaction export (FILEEXP), run after a saved weighing when the export folder
// CEXPORT is set: the script Export.txt of that folder is loaded into the user's R_ work
// table (alias Script); its first line, "FILE=" and an expression, names the file to
// write, and the texts of its "DATA=" lines, joined in order, are that file's content
// ("FILE=" and "DATA=" in any letter case). The expressions see the saved transaction as
// the current record of wdata, which is selected again afterwards.
//
// The file is written whole (ports/WholeFile.h): under a side name ending in ".part" and
// then under its own, so that a program picking the files up never reads a part of one.
// It stays inside the export folder (a relative name is taken there; a name outside it
// or with ".." is refused), and never replaces a file of the site (core/OutputTarget.h):
// the export folder is shared with whatever picks the files up.
#include "core/Context.h"

namespace maint {

enum class ExportResult { Written, ScriptMissing, ScriptBusy, EmptyFilename, NotCreated };

ExportResult FILEEXP(core::Context& cx);

}  // namespace maint
