#pragma once
// A picker without a screen: each list and form that opens is handed to the next scripted
// action, which works the session as an operator would (filter, move, OK, fill the form,
// SAVE). A list or form with no action left is closed without accepting or saving. For
// headless tests of the code tables and of every screen that calls the pick list.
//
//     codes::ScriptedCodeScreens picker;
//     picker.lists.push_back([](codes::BrowserSession& s) { s.CGOTOP(1); s.OK(); });
//     auto r = codes::POPCODE(cx, picker, codes::PopMode::PickList, codes::kCompanyTable, "X", "", "WDATA");
//     // r: the last company
#include <deque>
#include <functional>

#include "codes/BrowserSession.h"
#include "codes/CodeScreens.h"
#include "codes/EditorSession.h"

namespace codes {

class ScriptedCodeScreens : public CodeScreens {
public:
    std::deque<std::function<void(BrowserSession&)>> lists;
    std::deque<std::function<void(EditorSession&)>> editors;
    // Run when PASSWORD or TRUSTEE is pressed (on the current record of Userlist).
    std::function<void()> onPassword;
    std::function<void()> onRights;

    int listsShown = 0;
    int editorsShown = 0;
    int passwordsShown = 0;
    int rightsShown = 0;

    void list(BrowserSession& session) override {
        ++listsShown;
        if (!lists.empty()) {
            auto action = std::move(lists.front());
            lists.pop_front();
            action(session);
        }
        if (!session.closing()) session.close();
    }
    void editor(EditorSession& session) override {
        ++editorsShown;
        if (!editors.empty()) {
            auto action = std::move(editors.front());
            editors.pop_front();
            action(session);
        }
        if (!session.closing()) session.CANCEL();
    }
    void password() override {
        ++passwordsShown;
        if (onPassword) onPassword();
    }
    void rights() override {
        ++rightsShown;
        if (onRights) onRights();
    }
};

}  // namespace codes
