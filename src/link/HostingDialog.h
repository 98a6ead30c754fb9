#pragma once
// The dialog "  MODEM DATA HOSTING" over a HostSession that has opened its port: the
// status text, updated as the session reports it, under it what the last call could not
// send whole (until the next call), and CANCEL. Once shown it starts the
// session's 2-second timer (CREATETM) and runs a tick (TRANCHK) whenever it is due; a
// tick holds the screen for a whole connection, so CANCEL takes effect after it.
#include <QDialog>

#include "link/HostSession.h"

class QLabel;
class QPushButton;
class QTimer;

namespace datalink {

class HostingDialog : public QDialog {
    Q_OBJECT
public:
    explicit HostingDialog(HostSession& session, QWidget* parent = nullptr);
    ~HostingDialog() override;

    // Runs a tick when the session's timer is due (the dialog's own timer calls it).
    void poll();
    void CANCEL();
    // Escape and the window's close button are CANCEL too.
    void reject() override { CANCEL(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showStatus(const std::string& text);

    HostSession& session_;
    QLabel* status_;
    QLabel* error_;
    QLabel* values_;  // "VALUES NOT SENT IN FULL: ..." of the last call
    QPushButton* cancel_;
    QTimer* timer_;
    bool started_ = false;
    bool inTick_ = false;
    bool cancelled_ = false;
};

}  // namespace datalink
