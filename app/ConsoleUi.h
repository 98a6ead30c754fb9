#pragma once
// The operator of a command-line action is a shell: messages go to stderr, one line each,
// converted from code page 874; questions are answered No.
#include "ports/Ui.h"

namespace app {

class ConsoleUi final : public ports::Ui {
public:
    void message(std::string_view title, std::string_view text, ports::MsgKind kind) override;
    bool yesNo(std::string_view title, std::string_view text) override;
    void beep() override {}
};

}  // namespace app
