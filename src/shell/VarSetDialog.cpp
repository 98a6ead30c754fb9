/*
 * Builds the settings dialog from varFields() and hands every edit to the session. A new tab page
 * starts whenever a field's tab caption differs from the previous field's, so one tab's fields
 * must stand together in that list. fields_ is kept index for index with varFields(), and field()
 * and done() rely on that. Each edit's check passes the typed text to VarSetSession::set and beeps
 * on refusal. done() takes every field and saves exactly once, whatever closes the dialog.
 */
#include "shell/VarSetDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/PictureLineEdit.h"
#include "ui/Text.h"

namespace shell {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 290;
constexpr QRgb kDialogColour = 0xBFBFBF;  // 12566463
constexpr QRgb kTabColour = 0xC8C8C8;     // 13158600

void paint(QWidget* w, QRgb background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(background));
    p.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

VarSetDialog::VarSetDialog(VarSetSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(kVarSetTitle));
    resize(kWidth, kHeight);
    paint(this, kDialogColour);
    tabs_ = new QTabWidget(this);
    QFormLayout* form = nullptr;
    std::string_view tab;
    for (const VarField& f : varFields()) {
        // `tab` starts empty, so the first field opens the first page; a caption met again after
        // another would open a second page of the same name.
        if (f.tab != tab) {
            tab = f.tab;
            auto* page = new QWidget;
            paint(page, kTabColour);
            form = new QFormLayout(page);
            tabs_->addTab(page, ui::qtext(f.tab));
        }
        auto* edit = new ui::PictureLineEdit(ui::PictureRules(f.picture, 'C', f.width, 0));
        // The label without its accelerator sign names the edit: "Port#&1" becomes "Port#1".
        edit->setObjectName(ui::qtext(f.label).remove('&'));
        edit->setValue(xbase::Value::text(session_.value(f)));
        // "@S35": a long text scrolled in a box 35 characters wide.
        const int boxChars = f.picture == "@S35" ? 35 : std::min(f.width, 40);
        // Two thirds of the advance of that many 'W's: 35 of them at 12 pixels (420) gives a
        // minimum of 280.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(boxChars, 'W')) * 2 / 3);
        // `f` refers into the vector varFields() returns, so that vector must outlive the dialog.
        edit->valid = [this, &f, edit] {
            if (session_.set(f, ui::cp874(edit->text()))) return true;
            QApplication::beep();
            return false;
        };
        auto* label = new QLabel(ui::qtext(f.label));
        label->setBuddy(edit);
        form->addRow(label, edit);
        fields_ << edit;
    }
    auto* save = new QPushButton("SAVE", this);
    // Enter in an edit does not press SAVE; only a click on SAVE accepts.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(save, 0, Qt::AlignRight);
}

ui::PictureLineEdit* VarSetDialog::field(std::string_view label) const {
    const auto& all = varFields();
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (all[static_cast<std::size_t>(i)].label == label) return fields_[i];
    return nullptr;
}

void VarSetDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // shown_ keeps the session's first-show step (its sound) to one call when the dialog is shown
    // again.
    if (shown_) return;
    shown_ = true;
    session_.shown();
}

void VarSetDialog::done(int result) {
    // saved_ keeps a second done() from taking the fields and saving again.
    if (!saved_) {
        saved_ = true;
        // However the dialog closes, what stands in the fields is taken (a value not
        // allowed leaves its variable as it was) and saved.
        const auto& all = varFields();
        for (qsizetype i = 0; i < fields_.size(); ++i)
            session_.set(all[static_cast<std::size_t>(i)], ui::cp874(fields_[i]->text()));
        session_.save();
    }
    QDialog::done(result);
}

void VARSET(core::Context& cx, QWidget* parent) {
    VarSetSession session(cx);
    // When consec stays busy, no dialog is built and nothing is saved.
    if (!session.begin()) return;
    VarSetDialog d(session, parent);
    d.exec();
}

}  // namespace shell
