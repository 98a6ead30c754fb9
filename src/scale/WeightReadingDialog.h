#pragma once
// The dialog "  WEIGHT READING": the live weight in a large font coloured by the reading
// state with the state in words under it, the SCALE field when the scale must be chosen,
// ACCEPT (and CANCEL, which Escape presses too). It only shows the reading session and
// forwards its timer ticks and buttons; it closes only when the session allows it.
#include <QDialog>
#include <QTimer>

#include "scale/ReadingSession.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace scale {

class WeightReadingDialog final : public QDialog {
    Q_OBJECT
public:
    // The session must have been opened; the dialog starts its timer when it runs.
    WeightReadingDialog(ReadingSession& session, QWidget* parent = nullptr);

    QLabel* weightLabel() const { return weight_; }
    QLabel* stateLabel() const { return stateWords_; }
    QLineEdit* scaleField() const { return scaleField_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Colours of the weight text (foreground, background) for a state.
    static std::pair<QColor, QColor> stateColours(ReadingState state);

public slots:
    // Escape and the close box: CANCEL where it is offered, else nothing until the
    // session ends.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void tick();
    void scaleEntered();
    void acceptClicked();
    void cancelClicked();
    void refresh();
    void startTimerIfRunning();
    void finishIfDone();

    ReadingSession& session_;
    QTimer timer_;
    QLabel* weight_ = nullptr;
    QLabel* stateWords_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    QLineEdit* scaleField_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace scale
