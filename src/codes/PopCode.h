#pragma once
// POPCODE: the code table browser, in its two modes.
//
// Maintenance (mode 1, from the CODE TABLE menu): lists the table to browse, add, edit,
// delete and recall codes; when the window closes every open table is closed.
//
// Pick list (mode 2, the validation of a code entry field): a code typed exactly (the
// entry upper-cased, as the field holds it with its blanks) is accepted at once and no
// window opens; otherwise the list opens on the first code that begins with the trimmed
// entry (that text in the CODE filter), or on the first row. OK, Enter or a double click
// accepts the highlighted row; closing the window gives back exactly what was typed and
// the field fails its validation. The table stays open (it belongs to the calling
// screen) and the caller's alias is selected again.
//
// A weighing-screen field check, for example:
//     codes::PickResult r =
//         codes::POPCODE(cx, picker, codes::PopMode::PickList, codes::kCompanyTable, typedCompany, "", "WDATA");
//     field = r.value;            // the code as stored, or the text as typed
//     return r.accepted;          // false: the focus stays in the field
#include <string>
#include <string_view>

#include "codes/CodeScreens.h"
#include "core/Context.h"

namespace codes {

// POPCODE's modes, by the system's numbers.
enum class PopMode : int {
    Maintenance = 1,  // the CODE TABLE menu's list
    PickList = 2,     // the check of a code entry field
};

struct PickResult {
    // Pick list: a code was accepted (typed exactly, or picked). Always false in
    // maintenance.
    bool accepted = false;
    // Pick list: what the entry field holds now: the accepted record's CODE as stored
    // (padded to the field's width), or the entry text given back unchanged.
    std::string value;
};

// `table` 1..7 (Company, Product, Cartype, TruckDT, Subcon, Replist, Userlist).
// `variable`, when not empty, is a working variable that receives `value` as text.
// `returnAlias` is selected again on return from a pick list (when empty, the work area
// that was selected before the call).
PickResult POPCODE(core::Context& cx, CodeScreens& picker, PopMode mode, int table, std::string_view entryText = {},
                   std::string_view variable = {}, std::string_view returnAlias = {});

}  // namespace codes
