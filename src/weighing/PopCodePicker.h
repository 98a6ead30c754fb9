#pragma once
// The pick list of the weighing screen's code fields: the code table browser (POPCODE) in
// pick mode on the field's table, shown through a codes::CodeScreens (the Qt list window in
// the program). The browser positions itself on the typed text as a code prefix with that
// text in its CODE filter, or on the first code; OK gives the highlighted code, closing
// the window gives nothing. The table stays open and WDATA is selected again.
#include "codes/CodeScreens.h"
#include "core/Context.h"
#include "weighing/WeighingPorts.h"

namespace weighing {

class PopCodePicker final : public CodePicker {
public:
    PopCodePicker(core::Context& cx, codes::CodeScreens& picker) : cx_(cx), picker_(picker) {}
    std::optional<std::string> pick(int tableNo, std::string_view typed) override;

private:
    core::Context& cx_;
    codes::CodeScreens& picker_;
};

}  // namespace weighing
