#pragma once
// The exit confirmation (FINISH): goodbye picture, "QUIT FROM THIS APPLICATION", OK and
// CANCEL; sound 8 when it shows, sound 9 to its end on OK.
#include <QDialog>

#include "shell/MainSession.h"

namespace shell {

class ExitDialog : public QDialog {
    Q_OBJECT
public:
    ExitDialog(core::Context& cx, ExitConfirmation& confirmation, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    ExitConfirmation& confirmation_;
    bool shownOnce_ = false;
};

// FINISH: true when the program may end.
bool FINISH(core::Context& cx, QWidget* parent = nullptr);

}  // namespace shell
