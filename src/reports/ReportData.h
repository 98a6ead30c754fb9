#pragma once
// The columnar report's data table D_<user> (alias RepData): one row per selected
// transaction with the names from the code tables and the computed values, sorted by the
// format's INDEX expression and related to the code tables, so that the column
// expressions may read RepData's fields and the code tables' fields alike.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Context.h"
#include "reports/Selection.h"

namespace reports {

// Opens D_<user> in the work folder exclusively and empty as RepData (waiting up to 10
// seconds for another workstation). False when it stayed busy.
bool openReportData(core::Context& cx);

struct FillResult {
    bool completed = true;       // false: the progress callback stopped it
    std::uint64_t visited = 0;   // WDATA records read
    std::uint64_t selected = 0;  // rows written
};

// Reads WData (open under that alias) from its first record to its end in record order
// and writes a RepData row for each selected transaction: its fields, the names of its
// type, company, product, fifth-table code and user, and its computed values. After every
// 4,096 records and at the end `progress` gets the records read and the records there
// are; returning false stops the reading.
FillResult fillReportData(core::Context& cx, const Selection& selection,
                          const std::function<bool(std::uint64_t visited, std::uint64_t total)>& progress);

// Builds D_<user>.ntx on `indexKey` over the rows, makes it RepData's order, relates
// RepData to Cartype, Company, Product, Subcon and Userlist (those that are open) through
// CARTYPE, COMPANY, PRODUCT, SUBCON and STAFF, and selects RepData on its first row.
void indexReportData(core::Context& cx, const std::string& indexKey);

}  // namespace reports
