/*
 * Serves as the operator of a command-line action: each message, whatever its title or kind,
 * becomes one stderr line converted from code page 874, and every question is shown, then answered
 * No.
 */
#include "app/ConsoleUi.h"

#include <cstdio>

#include "xbase/Cp874.h"

namespace app {

void ConsoleUi::message(std::string_view, std::string_view text, ports::MsgKind) {
    std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(text).c_str());
}

bool ConsoleUi::yesNo(std::string_view title, std::string_view text) {
    message(title, text, ports::MsgKind::Info);
    return false;
}

}  // namespace app
