#pragma once
// The helpers every screen uses to open, lock and append in shared folders, each
// retrying until it succeeds or its wait (in seconds, 0 = for ever) runs out:
// NET_USE, REC_LOCK, FIL_LOCK, ADD_REC, OPEN and E_SEEK. They act on the selected work
// area and return true on success. The four retrying ones show nothing; OPEN tells the
// operator when a table is missing or cannot be opened.
//
// The wait is measured on the clock's seconds since midnight. A wait that spans midnight
// counts the time across it (the clock going back at midnight would otherwise end the
// wait at once). Between tries the helpers sleep a few milliseconds, which changes
// nothing but the CPU they use.
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/Ui.h"
#include "store/Schemas.h"
#include "store/WorkAreas.h"

namespace store {

struct HelperContext {
    WorkAreas& areas;
    ports::Clock& clock;
    ports::Ui& ui;
    int pauseMs = 5;  // sleep between tries
};

// Opens `file` (path and name, extension optional) in the selected area, exclusive or
// shared, retrying while another workstation holds it (a sharing violation or access
// denial). Other failures (a missing or damaged file) are raised as errors.
bool NET_USE(HelperContext& cx, const std::string& file, bool exclusive, double wait, const std::string& alias = {});
// Locks the current record (releasing the area's other locks).
bool REC_LOCK(HelperContext& cx, double wait);
// Locks the whole table.
bool FIL_LOCK(HelperContext& cx, double wait);
// Appends a blank record, which becomes current and stays locked.
bool ADD_REC(HelperContext& cx, double wait);
// Opens `path`+`name` with the one index `path`+`index` on `key` in a free area and
// selects it, building the index when its file is missing or the table is opened
// exclusive. Shows "FILE:<title> NOT FOUND !" or "FILE:<title> OPEN ERROR !" in a box
// titled "  FILE OPEN ROUTINE" and returns false on failure.
bool OPEN(HelperContext& cx, const std::string& path, const std::string& name, const std::string& key, bool exclusive,
          const std::string& title, const std::string& index, const std::string& alias = {});
// OPEN of a table of the schemas (Schemas.h) with its index kept in the file `index` (the
// schema's first index when empty), file and key as the schema has them; under the
// schema's usual alias when `alias` is empty.
bool OPEN(HelperContext& cx, const std::string& path, const TableSchema& table, bool exclusive,
          const std::string& title, const std::string& alias = {}, std::string_view index = {});
// Adds the index file `path` + index.file to `table` as its next order, building it on
// index.key first when the file does not exist. Returns the order.
int openIndex(HelperContext& cx, Table& table, const std::string& path, const IndexDecl& index);
// openIndex for each index of `schema` that `table` does not have open yet, in the
// schema's order: every index file of the table kept up to date by its writes.
void openIndexes(HelperContext& cx, Table& table, const std::string& path, const TableSchema& schema);
// Positions the selected table just after the last record whose key begins with
// `prefix` (end of file for an empty prefix). Always true.
bool E_SEEK(HelperContext& cx, const std::string& prefix);

// Seconds from `start` to `now` on a clock of seconds since midnight.
double elapsedSinceMidnightClock(double start, double now);

}  // namespace store
