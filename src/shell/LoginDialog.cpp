/*
 * Builds the log-in dialog and leaves the judging of its fields to core::LoginSession. The first
 * show calls session.shown(). OK converts the user and password to cp874, passes them to
 * session.ok, and accepts only when that succeeds; otherwise it clears the password and selects
 * the user name for retyping. PASSENTRY runs the dialog and takes its answer from session.finish()
 * rather than from the dialog's result.
 */
#include "shell/LoginDialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/BitmapFiles.h"
#include "ui/Text.h"
#include "ui/UpperCaseEdit.h"

namespace shell {

LoginDialog::LoginDialog(core::Context& cx, core::LoginSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(core::kLoginTitle));
    setFixedSize(370, 330);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setGeometry(10, 10, 175, 100);
    QPixmap welcome = ui::loadBitmap(cx.text("CDRV1"), "Bitmaps\\welcome.bmp");
    if (!welcome.isNull()) picture->setPixmap(welcome.scaled(175, 100));

    auto* company = new QLabel(ui::qtext(cx.text("CHLINE")), this);
    company->setGeometry(195, 10, 165, 100);
    company->setWordWrap(true);
    company->setAlignment(Qt::AlignCenter);

    auto* userLabel = new QLabel("USER", this);
    userLabel->setGeometry(40, 150, 110, 24);
    // Six characters, shown; the password field below differs only in its second argument, which
    // hides what is typed.
    user_ = new ui::UpperCaseEdit(6, false, this);
    user_->move(160, 150);
    user_->setObjectName("user");

    auto* pwLabel = new QLabel("PASSWORD", this);
    pwLabel->setGeometry(40, 190, 110, 24);
    password_ = new ui::UpperCaseEdit(6, true, this);
    password_->move(160, 190);
    password_->setObjectName("password");

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(70, 260, 100, 32);
    ok->setDefault(true);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton("CANCEL", this);
    cancel->setGeometry(200, 260, 100, 32);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &LoginDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
}

void LoginDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The guard calls session.shown() only on the first show, not on every re-show.
    if (!shownOnce_) {
        shownOnce_ = true;
        session_.shown();
    }
}

void LoginDialog::onOk() {
    if (session_.ok(ui::cp874(user_->text()), ui::cp874(password_->text()))) {
        accept();
    } else {
        password_->clear();
        // Selecting the whole user name lets the next keystrokes replace it at once.
        user_->setFocus();
        user_->selectAll();
    }
}

bool PASSENTRY(core::Context& cx, QWidget* parent) {
    core::LoginSession session(cx);
    LoginDialog d(cx, session, parent);
    d.exec();
    // The dialog's own result is ignored: cancel and a failed try both end exec, and what counts
    // is what the session recorded.
    return session.finish();
}

}  // namespace shell
