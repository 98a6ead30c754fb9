#pragma once
// The two record lists of the weighing screen over WDATA, as columns of the shared record
// list: the trucks in process behind "C" (order 1, only the keys that begin with status
// "1") and the search list (order 2, every weighing). Both show the in-ticket, the truck,
// the weigh-in date and time and the weight in; only the truck column's width differs.
#include <string_view>
#include <vector>

#include "ui/RecordList.h"

namespace weighing {

// The list "  TRUCK IN PROCESS": its columns, and the key prefix of its rows in order 1
// (status and truck).
std::vector<ui::ListColumn> inProcessColumns();
inline constexpr std::string_view kInProcessScope = "1";

// The trucks on site beside the screen: truck, weigh-in date, time and weight, narrow.
std::vector<ui::ListColumn> onSiteColumns();

// The list of the search dialog "  TRUCK WEIGHING DATA".
std::vector<ui::ListColumn> searchColumns();

}  // namespace weighing
