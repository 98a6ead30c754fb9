#pragma once
// The weighing screen "  TRUCK WEIHING PROCESS : " + CHLINE: a thin view over the weighing
// session. It shows the session's values, open fields (light red) and buttons after every
// call, runs the check of a field when the operator leaves it for another field or presses
// a button that takes the focus, and lets "C", "W", "T" and CANCEL act without that check.
// Escape and the close box do nothing during an entry. Where the focus goes once a weight
// is taken (the net weight, or SAVE after a tare), Enter saves.
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <array>
#include <map>

#include "weighing/WeighingSession.h"

class QLabel;
class QPushButton;

namespace weighing {

class WeighingDialog final : public QDialog {
    Q_OBJECT
public:
    WeighingDialog(WeighingSession& session, QWidget* parent = nullptr);

    QLineEdit* field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    QAbstractButton* button(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    QLabel* display(const char* variable) const;
    QLabel* statusLabel() const { return status_; }
    QLabel* positionLabel() const { return position_; }
    QToolButton* directionButton() const { return direction_; }

    // Shows the session's state.
    void refresh();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* makeField(Field f, int x, int y, int w, Qt::Alignment align = Qt::AlignLeft);
    QLabel* makeLabel(const QString& text, int x, int y, int w, const QString& style = {},
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* makeDisplay(const char* variable, int x, int y, int w);
    QAbstractButton* makePicture(Button b, const char* bitmap, const char* tip, int x, int y);
    QPushButton* makeButton(Button b, const QString& text, const QString& tip, int x, int y, int w);
    // Field <-> session.
    Field fieldOf(QObject* o, bool* ok) const;
    // The operator's text of a field to the session; false when the session refused it.
    bool pushText(Field f);
    // Runs the check of the field that has the focus; false when it refuses.
    bool leaveFocusedField();
    // Runs a button's action: with the check of the focused field first, or without (the
    // field's typed text kept unchecked when `keepTyped`).
    void act(bool checkFirst, const std::function<void()>& action, bool keepTyped = true);
    // Puts the focus where the session asked; false when it asked nothing.
    bool applyFocus();
    void focusNeighbour(Field from, bool forward);
    void updateDirection();

    WeighingSession& s_;
    std::array<QLineEdit*, kFieldCount> fields_{};
    std::array<QAbstractButton*, kButtonCount> buttons_{};
    std::map<std::string, QLabel*> displays_;
    QLabel* status_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* priceCaption_ = nullptr;
    QLabel* rateCaption_ = nullptr;
    QToolButton* direction_ = nullptr;
    QLineEdit* netFocus_ = nullptr;
    bool busy_ = false;  // a check or an action is running
};

}  // namespace weighing
