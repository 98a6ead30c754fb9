#pragma once
// The weighing screen's list dialogs (each shown over `parent_`, the screen once it
// exists): the trucks in process ("C"), the search list, and
// the pick list of a code field.
#include <QDialog>
#include <optional>
#include <string>

#include "core/Context.h"
#include "weighing/WeighingPorts.h"

namespace weighing {

class QtInProcessPicker final : public InProcessPicker {
public:
    explicit QtInProcessPicker(QWidget* parent) : parent_(parent) {}
    std::optional<std::uint32_t> pick(store::Table& wdata) override;
    QWidget* parent_;
};

class QtSearchDialog final : public SearchDialog {
public:
    explicit QtSearchDialog(QWidget* parent) : parent_(parent) {}
    void run(WeighingSession& session) override;
    QWidget* parent_;
};

// The pick list of a code table: the list positioned on the typed text as a code prefix
// (or on the first code), a CODE field that moves the list to a prefix, OK, TOP, BOTTOM.
class QtCodePicker final : public CodePicker {
public:
    QtCodePicker(core::Context& cx, QWidget* parent) : cx_(cx), parent_(parent) {}
    std::optional<std::string> pick(int tableNo, std::string_view typed) override;
    core::Context& cx_;
    QWidget* parent_;
};

}  // namespace weighing
