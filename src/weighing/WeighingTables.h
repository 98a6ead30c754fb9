#pragma once
// The tables of a weighing, opened as the weighing screen opens them: "Audit", the code
// tables "Company", "Product", "Cartype", "TruckDT", "Subcon" and "Userlist", each with its
// index, then "WData" with both of its indexes (the browse order's file wdata2.ntx built
// when missing), order 2 current; files and keys as store/Schemas has them. The screen,
// the command-line ticket and the headless station all open them here.
#include "core/Context.h"

namespace weighing {

// The order the screen browses in (WData's second index): weigh-in date, time, in-ticket.
inline constexpr int kBrowseOrder = 2;
// The order of the trucks in process (its first): status, truck.
inline constexpr int kStatusOrder = 1;

// Closes every table first. False when a table could not be opened (OPEN has told the
// operator); then no table stays open. On success WDATA is selected.
bool openWeighingTables(core::Context& cx);

// WDATA opened once more under the alias "ONSITE" in order 1, for the list of trucks on
// site beside the screen: moving in that list never moves the record the screen shows.
// The area, or 0 when it could not be opened (OPEN has told the operator). The selection
// is left as it was.
int openOnSiteArea(core::Context& cx);
inline constexpr const char* kOnSiteAlias = "ONSITE";

}  // namespace weighing
