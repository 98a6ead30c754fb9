/*
 * Two modal dialogs built over session objects. The password dialog gathers three upper-case
 * fields and passes them to the session's ok(), closing only when that reports Changed. The rights
 * dialog shows one check box per right and copies them back to the session once when it ends.
 * PASSUSER and TRUSUSER create the session on the stack and run the dialog with exec(), so the
 * dialog's reference to its session never outlives it.
 */
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/Text.h"
#include "ui/UpperCaseEdit.h"

namespace shell {

PasswordDialog::PasswordDialog(core::PasswordChange& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(session.title()));
    setFixedSize(280, 170);
    setModal(true);
    const char* labels[3] = {"OLD PASSWORD", "NEW PASSWORD", "CONFIRMATION"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(labels[i], this);
        l->setGeometry(15, 15 + i * 34, 130, 24);
        // Each field holds 6 characters. Rows are 34 pixels apart from 15, so the third row sits
        // at 83, clear of the buttons at 125.
        fields_[i] = new ui::UpperCaseEdit(6, true, this);
        fields_[i]->move(150, 15 + i * 34);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(40, 125, 90, 30);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton("CANCEL", this);
    cancel->setGeometry(150, 125, 90, 30);
    cancel->setObjectName("cancel");
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, &PasswordDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &PasswordDialog::onFocusChanged);
}

PasswordDialog::~PasswordDialog() {
    // The fields are destroyed after this class's part, and the one with the focus gives
    // it up as it goes: the watch must not run on a half-destroyed dialog.
    disconnect(focusWatch_);
}

void PasswordDialog::onFocusChanged(QWidget* old, QWidget* now) {
    // A field holding only blanks keeps the focus, except for CANCEL.
    if (!isVisible() || now == cancel_ || now == nullptr || now->window() != this) return;
    for (auto* f : fields_) {
        if (old == f && !core::PasswordChange::canLeave(ui::cp874(f->text()))) {
            // The focus is taken back on the next pass of the event loop, not inside the
            // focus-change signal that is still running.
            QTimer::singleShot(0, f, [f] { f->setFocus(); });
            return;
        }
    }
}

void PasswordDialog::onOk() {
    for (auto* f : fields_) {
        // Runs the same blanks-only check as leaving a field. The first failing field gets the
        // focus and nothing is passed to the session.
        if (!core::PasswordChange::canLeave(ui::cp874(f->text()))) {
            f->setFocus();
            return;
        }
    }
    auto r = session_.ok(ui::cp874(fields_[0]->text()), ui::cp874(fields_[1]->text()), ui::cp874(fields_[2]->text()));
    // Any other result leaves the dialog open for another attempt.
    if (r == core::PasswordChange::Result::Changed) accept();
}

RightsDialog::RightsDialog(core::RightsEdit& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(session.title()));
    setFixedSize(320, 230);
    setModal(true);
    // Two columns of seven in 320 pixels: the captions get a slightly smaller font.
    QFont small = font();
    small.setPixelSize(11);
    for (int pos = 1; pos <= core::kRightCount; ++pos) {
        // Positions 1 to 7 fill the left column and later ones the right. For example, position 9
        // gives column 1, row 1, placed at 163, 33.
        int col = pos <= 7 ? 0 : 1, row = (pos - 1) % 7;
        auto* b = new QCheckBox(ui::qtext(core::rightCaption(pos)), this);
        b->setFont(small);
        b->setGeometry(6 + col * 157, 8 + row * 25, 156, 22);
        b->setChecked(session.boxes[pos - 1]);
        boxes_[pos - 1] = b;
    }
    auto* save = new QPushButton("SAVE", this);
    save->setGeometry(115, 190, 90, 30);
    save->setObjectName("save");
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

void RightsDialog::done(int result) {
    // The flag limits the copy and session close() to one run, even if done() is reached more than
    // once.
    if (!stored_) {
        stored_ = true;
        for (int i = 0; i < core::kRightCount; ++i) session_.boxes[i] = boxes_[i]->isChecked();
        session_.close();
    }
    QDialog::done(result);
}

void PASSUSER(core::Context& cx, QWidget* parent) {
    core::PasswordChange session(cx);
    PasswordDialog d(session, parent);
    d.exec();
}

void TRUSUSER(core::Context& cx, QWidget* parent) {
    core::RightsEdit session(cx);
    RightsDialog d(session, parent);
    d.exec();
}

}  // namespace shell
