/*
 * Shows the list window and the editor form as modal dialogs over front(): the active modal
 * widget, else the parent. A session the dialog left open is closed or cancelled after exec. The
 * password and rights calls run the given functions only when set.
 */
#include "codes/QtCodeScreens.h"

#include <QApplication>

#include "codes/BrowserWindow.h"
#include "codes/EditorDialog.h"

namespace codes {

QtCodeScreens::QtCodeScreens(QWidget* parent, Dialog password, Dialog rights)
    : parent_(parent), password_(std::move(password)), rights_(std::move(rights)) {}

QWidget* QtCodeScreens::front() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    // QPointer gives null once the parent is destroyed.
    return parent_.data();
}

void QtCodeScreens::list(BrowserSession& session) {
    BrowserWindow w(session, front());
    w.exec();
    if (!session.closing()) session.close();
}

void QtCodeScreens::editor(EditorSession& session) {
    EditorDialog d(session, front());
    d.exec();
    if (!session.closing()) session.CANCEL();
}

void QtCodeScreens::password() {
    if (password_) password_(front());
}

void QtCodeScreens::rights() {
    if (rights_) rights_(front());
}

}  // namespace codes
