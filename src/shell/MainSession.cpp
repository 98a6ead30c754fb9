/*
 * Carries out main-window commands. run and click first test the command's right against the
 * current CTRUSTEE and show a refusal when it is missing. dispatch then handles Exit and the
 * calculator itself and looks every other command up among the installed screens.
 */
#include "shell/MainSession.h"

#include "core/Rights.h"
#include "shell/MainMenu.h"

namespace shell {

// CTRUSTEE is read anew on each call, so a change to the user's rights applies at the next
// command; position 0 always passes.
bool MainSession::allowed(int pos) const { return pos == 0 || core::hasRight(cx_.text("CTRUSTEE"), pos); }

MainSession::Outcome MainSession::run(Command c) {
    if (!allowed(rightOf(c))) {
        cx_.ui.message(kMainBoxTitle, core::kNoAuthority, ports::MsgKind::Info);
        return Outcome::Refused;
    }
    return dispatch(c);
}

MainSession::Outcome MainSession::click(int row, int column) {
    auto c = MAPSEL(row, column);
    if (!c) return Outcome::Nothing;
    // A refusal on the picture uses kNoAuthorityRegion instead of the menu's core::kNoAuthority.
    if (!allowed(rightOf(*c))) {
        cx_.ui.message(kMainBoxTitle, kNoAuthorityRegion, ports::MsgKind::Info);
        return Outcome::Refused;
    }
    return dispatch(*c);
}

MainSession::Outcome MainSession::dispatch(Command c) {
    switch (c) {
        case Command::Exit: return Outcome::Close;
        case Command::Calculator: cx_.launcher.launch("Calc"); return Outcome::Ran;
        // The menu's TEXT EDITOR is the program's own editor: a desk may have no other.
        case Command::TextEditor: c = Command::TextEdit; break;
        default: break;
    }
    auto it = screens_.find(c);
    if (it == screens_.end()) {
        cx_.ui.message(kMainBoxTitle, kNotInstalled, ports::MsgKind::Info);
        return Outcome::NotInstalled;
    }
    it->second(cx_);
    return Outcome::Ran;
}

}  // namespace shell
