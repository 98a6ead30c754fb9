#pragma once
// The password change and rights editor dialogs that the user table editor opens on its
// selected user (PASSUSER, TRUSUSER).
#include <QCheckBox>
#include <QDialog>
#include <array>

#include "core/UserAccess.h"

namespace ui {
class UpperCaseEdit;
}

namespace shell {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(core::PasswordChange& session, QWidget* parent = nullptr);
    ~PasswordDialog() override;
    std::array<ui::UpperCaseEdit*, 3> fields() const { return fields_; }

private:
    void onOk();
    void onFocusChanged(QWidget* old, QWidget* now);

    core::PasswordChange& session_;
    std::array<ui::UpperCaseEdit*, 3> fields_{};
    QWidget* cancel_ = nullptr;
    QMetaObject::Connection focusWatch_;  // the application's focus changes
};

class RightsDialog : public QDialog {
    Q_OBJECT
public:
    RightsDialog(core::RightsEdit& session, QWidget* parent = nullptr);
    // However the dialog ends, the boxes are stored.
    void done(int result) override;
    QCheckBox* box(int pos) const { return boxes_[pos - 1]; }

private:
    core::RightsEdit& session_;
    std::array<QCheckBox*, core::kRightCount> boxes_{};
    bool stored_ = false;
};

// PASSUSER and TRUSUSER on the current record of the open Userlist table.
void PASSUSER(core::Context& cx, QWidget* parent = nullptr);
void TRUSUSER(core::Context& cx, QWidget* parent = nullptr);

}  // namespace shell
