/*
 * Fits the code table browser's pick-list mode to the screen's CodePicker port: it returns the
 * accepted code, or nothing when the browser is closed.
 */
#include "weighing/PopCodePicker.h"

#include "codes/PopCode.h"

namespace weighing {

std::optional<std::string> PopCodePicker::pick(int tableNo, std::string_view typed) {
    codes::PickResult r = codes::POPCODE(cx_, picker_, codes::PopMode::PickList, tableNo, typed, {}, "WDATA");
    if (!r.accepted) return std::nullopt;
    return r.value;
}

}  // namespace weighing
