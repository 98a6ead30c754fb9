#pragma once
// The weighing screen "  TRUCK WEIHING PROCESS : " + CHLINE: a thin view over the weighing
// session. It shows the session's values, open fields (light red) and buttons after every
// call, runs the check of a field when the operator leaves it for another field or presses
// a button that takes the focus, and lets "C", "W", "T" and CANCEL act without that check.
// The close box does nothing during an entry; Escape asks and then cancels it. Where the
// focus goes once a weight is taken (the net weight, or SAVE after a tare), Enter saves.
// Every button has its keys (KeyMap.h). Beside the form: the live weight and the trucks on
// site (Enter on one takes it up for its weigh-out); below it, the message bar.
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <map>
#include <vector>

#include "weighing/WeighingSession.h"

class QLabel;
class QPushButton;
namespace scale {
class LiveWeightFeed;
class LiveWeightView;
}  // namespace scale
namespace ui {
class RecordListView;
}

namespace weighing {

class WeighingDialog final : public QDialog {
    Q_OBJECT
public:
    // `live`: the live weight to show beside the form (none: no indicator).
    WeighingDialog(WeighingSession& session, QWidget* parent = nullptr, scale::LiveWeightFeed* live = nullptr);

    QLineEdit* field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    QAbstractButton* button(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    QLabel* display(const char* variable) const;
    QLabel* statusLabel() const { return status_; }
    QLabel* positionLabel() const { return position_; }
    QToolButton* directionButton() const { return direction_; }
    // The form of the screen, 605 by 440, and what stands beside and below it.
    QWidget* form() const { return form_; }
    scale::LiveWeightView* liveView() const { return liveView_; }
    ui::RecordListView* onSiteList() const { return onSite_; }
    QLabel* messageBar() const { return messageBar_; }
    // The keys of the screen, as QKeySequence's portable text ("F5", "Alt+W").
    void pressKey(const char* key);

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
    void buildSidePanel(scale::LiveWeightFeed* live);
    // Shows what the last save saved for a few seconds, then the keys again.
    void showNotice();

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
    QWidget* form_ = nullptr;
    scale::LiveWeightView* liveView_ = nullptr;
    ui::RecordListView* onSite_ = nullptr;
    QLabel* messageBar_ = nullptr;
    QTimer* noticeTimer_ = nullptr;
    std::vector<QKeySequence> screenKeys_;  // the keys of the buttons and of the screen
    bool busy_ = false;                     // a check or an action is running
};

}  // namespace weighing
