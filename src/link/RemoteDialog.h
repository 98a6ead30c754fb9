#pragma once
// The dialog "  MODEM DATA REMOTE" (FCLIENT) over a PullSession: the host's USER and
// PASSWORD, the dates START and STOP, the TEL.No. (empty for a direct cable), the nine
// data-set boxes (USER TABLE unticked at first, and asked about when ticked), OK and
// CANCEL. OK runs FCLIENT_OK: a refusal, or No to replacing the users, keeps the dialog open;
// a call runs inside the wait window, which shows the session's texts, and then the
// dialog closes.
#include <QDialog>
#include <array>
#include <optional>

#include "link/PullSession.h"
#include "ui/DateRangeFields.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {
class PictureLineEdit;
}

namespace datalink {

class RemoteDialog : public QDialog {
    Q_OBJECT
public:
    RemoteDialog(core::Context& cx, PullSession& session, QWidget* parent = nullptr);

    // The form as it stands (dates that do not read as dates are empty).
    PullEntry entry() const;
    // How the last OK went (nothing yet: IncompleteEntry with okPressed() false).
    bool okPressed() const { return okPressed_; }
    PullStart outcome() const { return outcome_; }

    void OK();

private:
    core::Context& cx_;
    PullSession& session_;
    ui::PictureLineEdit* user_;
    ui::PictureLineEdit* password_;
    std::optional<ui::DateRangeFields> dates_;  // made after USER and PASSWORD: the tab order
    ui::PictureLineEdit* telephone_;
    std::array<QCheckBox*, 9> boxes_{};
    QPushButton *ok_, *cancel_;
    bool okPressed_ = false;
    PullStart outcome_ = PullStart::IncompleteEntry;
};

// The wait window "DATA PULLING..." titled "  MODEM DATA REMOTE": shown around `call`,
// its text following the session's onWait.
void runInWaitWindow(PullSession& session, QWidget* parent, const std::function<void()>& call);

}  // namespace datalink
