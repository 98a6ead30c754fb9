#pragma once
// How the code table screens reach the operator: the list window of POPCODE, the editor
// forms, and the user editor's password and rights dialogs. The program uses the Qt
// implementation (codes/QtCodeScreens.h); headless tests and screens that call the pick list
// in their own tests use ScriptedCodeScreens (codes/ScriptedCodeScreens.h), which acts on the
// sessions as an operator would.
namespace codes {

class BrowserSession;
class EditorSession;

class CodeScreens {
public:
    virtual ~CodeScreens() = default;
    // Shows the list window of `session` and returns when it has closed. Every click and
    // key goes to the session's procedures; the session says when the window is to close
    // (BrowserSession::closing()) and whether a code was accepted.
    virtual void list(BrowserSession& session) = 0;
    // Shows the form of `session` and returns when it has closed (SAVE, CANCEL or the
    // close box; the session records which).
    virtual void editor(EditorSession& session) = 0;
    // The password change and the rights editor on the current record of Userlist.
    virtual void password() = 0;
    virtual void rights() = 0;
};

}  // namespace codes
