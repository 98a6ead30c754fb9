#pragma once
// The log-in dialog (PASSENTRY): welcome picture, USER and PASSWORD fields of six
// characters in upper case (the password hidden), OK and CANCEL (also Escape).
#include <QDialog>

#include "core/Login.h"

namespace ui {
class UpperCaseEdit;
}

namespace shell {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(core::Context& cx, core::LoginSession& session, QWidget* parent = nullptr);
    ui::UpperCaseEdit* userField() const { return user_; }
    ui::UpperCaseEdit* passwordField() const { return password_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void onOk();

    core::LoginSession& session_;
    ui::UpperCaseEdit* user_;
    ui::UpperCaseEdit* password_;
    bool shownOnce_ = false;
};

// PASSENTRY: shows the dialog and returns true when a user logged in.
bool PASSENTRY(core::Context& cx, QWidget* parent = nullptr);

}  // namespace shell
