#pragma once
// The picker of the program: the list window and the editor forms as modal Qt dialogs
// over `parent` (or the window in front), and the user editor's password and rights
// dialogs through the functions given (the shell's PASSUSER and TRUSUSER).
//
//     codes::QtCodeScreens picker(this, passUser, trusUser);
//     codes::PickResult r =
//         codes::POPCODE(cx, picker, codes::PopMode::PickList, codes::kCartypeTable, typed, "", "WDATA");
#include <QPointer>
#include <QWidget>
#include <functional>

#include "codes/CodeScreens.h"

namespace codes {

class QtCodeScreens : public CodeScreens {
public:
    using Dialog = std::function<void(QWidget* parent)>;
    explicit QtCodeScreens(QWidget* parent = nullptr, Dialog password = {}, Dialog rights = {});

    void list(BrowserSession& session) override;
    void editor(EditorSession& session) override;
    void password() override;
    void rights() override;

private:
    QWidget* front() const;

    QPointer<QWidget> parent_;
    Dialog password_;
    Dialog rights_;
};

}  // namespace codes
