#pragma once
// Every table of the system in one place, as data: file name, folder, alias, fields and
// index files with their keys; and the creation of any of them with its index files.
// Every opener of a site table takes its index files and keys from here, written with
// field names only (no alias), so an index reads alike in every work area.
#include <string>
#include <string_view>
#include <vector>

#include "store/DbfHeader.h"

namespace store {

struct IndexDecl {
    std::string file;  // index file name without extension
    std::string key;   // key expression
};

struct TableSchema {
    std::string name;    // file name without extension, as written ("WData")
    std::string folder;  // the working variable naming its folder: CDRV1, CDRV2 or CDRV4
    std::string alias;
    std::vector<FieldDecl> fields;
    std::vector<IndexDecl> indexes;
};

// The weighing, audit, code, user, report-list and counter tables.
const std::vector<TableSchema>& siteSchemas();
// The table of that name (without regard to case), or nullptr.
const TableSchema* findSchema(std::string_view name);
// The same for a name that must be one; std::out_of_range otherwise.
const TableSchema& schemaOf(std::string_view name);
// The table's index kept in the file `file` (without regard to case); std::out_of_range
// when it has none such.
const IndexDecl& indexOf(const TableSchema& table, std::string_view file);

// The per-user work tables: "P_", "R_" or "D_" + the user's code with blanks removed.
// The script tables (P_, R_) have one field Code C200; the report table (D_) the report
// columns and, when `sortKey` is given, one index of the same name on it. `alias`
// overrides the usual alias (R_ is opened as RepPrn or Script).
TableSchema workTableSchema(char kind, std::string_view user, std::string_view sortKey = {},
                            std::string_view alias = {});

// Creates the table in `folder` (replacing any files of those names) with its index
// files, empty.
void createTable(const TableSchema& schema, const std::string& folder);

}  // namespace store
