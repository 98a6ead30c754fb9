#pragma once
// Message boxes on the screen: information, stop and warning boxes with the system's
// titles, Yes/No questions with No as the default button, the beep.
#include <QPointer>
#include <QWidget>

#include "ports/Ui.h"

namespace ui {

class QtUi final : public ports::Ui {
public:
    // Boxes are shown over the active window, else over `fallbackParent` when set.
    void message(std::string_view title, std::string_view text, ports::MsgKind kind) override;
    bool yesNo(std::string_view title, std::string_view text) override;
    void beep() override;

    QPointer<QWidget> fallbackParent;

private:
    QWidget* parent() const;
};

}  // namespace ui
