#pragma once
// An edit field that applies an xBase picture as the operator types (PictureRules: upper
// case, digit places, number templates, a template's fixed characters kept in their places
// and typed over; blanks always allowed; no Qt input masks), shows
// numbers right-aligned through the picture when the operator is not in it, and runs a
// leave check that can keep the focus.
//
// The leave check (`valid`) runs when the operator leaves the field for another control
// of the same window with Tab, Shift+Tab or the mouse, and on Enter; a control passed to
// skipCheckFor() (CANCEL, SAVE, which checks for itself) does not run it. It runs once the
// focus has moved, so that its message boxes do not open inside the focus change; a
// screen whose next action depends on it calls runPendingChecks() first. When it fails
// the focus comes back to the field.
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <functional>

#include "ui/PictureRules.h"
#include "xbase/Value.h"

namespace ui {

class PictureLineEdit : public QLineEdit {
    Q_OBJECT
public:
    PictureLineEdit(const PictureRules& picture, QWidget* parent = nullptr);
    ~PictureLineEdit() override;

    const PictureRules& picture() const { return picture_; }
    // Shows a value; value() gives it back until the operator changes the text.
    void setValue(const xbase::Value& v);
    xbase::Value value() const;

    // The leave check: true lets the focus go.
    std::function<bool()> valid;
    void skipCheckFor(QWidget* w) { skip_.insert(w); }
    // What Enter does once the check has passed; by default the focus goes on to the next
    // control. The flag marks the focus change it makes as needing no second check.
    std::function<void()> afterEnter;
    // Runs the check now (SAVE does before saving); false has put the focus back here.
    bool check();
    // Runs every check that is waiting for the focus change to settle; false when one of
    // them failed.
    static bool runPendingChecks();

signals:
    // The operator changed the value (each keystroke).
    void valueEdited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void runPending();

    PictureRules picture_;
    xbase::Value value_;
    QSet<QWidget*> skip_;
    bool pending_ = false;
    bool enterMoves_ = false;  // the focus change that Enter makes needs no second check
};

}  // namespace ui
