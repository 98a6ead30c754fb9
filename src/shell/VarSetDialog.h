#pragma once
// The settings editor's dialog: five tabs of fields and SAVE. Leaving a field runs its
// check (a value not allowed keeps the focus); however the dialog closes (SAVE, Escape,
// the close box) every field is taken and the session saves.
#include <QDialog>
#include <QList>

#include "shell/VarSet.h"

class QTabWidget;

namespace ui {
class PictureLineEdit;
}

namespace shell {

class VarSetDialog : public QDialog {
    Q_OBJECT
public:
    VarSetDialog(VarSetSession& session, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The field of a label ("COMPANY", "Port#&1"), nullptr when there is none.
    ui::PictureLineEdit* field(std::string_view label) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    VarSetSession& session_;
    QTabWidget* tabs_;
    QList<ui::PictureLineEdit*> fields_;  // in the order of varFields()
    bool shown_ = false;
    bool saved_ = false;
};

// VARSET from the menu and the button bar (the main window has tested right 10).
void VARSET(core::Context& cx, QWidget* parent);

}  // namespace shell
