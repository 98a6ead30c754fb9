#pragma once
// The per-user work tables in the work folder (CDRV4): the script tables P_<user> and
// R_<user> and the report table D_<user> (store/Schemas.h, workTableSchema). Two
// workstations of one user never take a work table from each other: it is emptied only
// under this station's exclusive use, and a table of another layout, or one that cannot
// be read (a run killed while it was being made), is made anew (the new file is put in
// place whole, so a station still using the old one keeps its own).
#include <string>
#include <vector>

#include "core/Context.h"
#include "store/Schemas.h"

namespace core {

// Opens the work table in a free area, empty, exclusively (waiting up to `wait` seconds
// while another workstation has it) under the schema's alias, and selects it. False when
// it stayed busy.
bool openWorkTable(Context& cx, const store::TableSchema& schema, double wait);

// Appends the lines to a script table (one field Code), one record a line, and writes
// them out.
void appendLines(store::Table& t, const std::vector<std::string>& lines);

}  // namespace core
