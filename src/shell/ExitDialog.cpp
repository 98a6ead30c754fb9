/*
 * Shows the fixed-size exit confirmation and passes its outcome to ExitConfirmation: the first
 * show calls shown(), and FINISH returns finish() of whether the dialog was accepted.
 */
#include "shell/ExitDialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/BitmapFiles.h"

namespace shell {

ExitDialog::ExitDialog(core::Context& cx, ExitConfirmation& confirmation, QWidget* parent)
    : QDialog(parent), confirmation_(confirmation) {
    setWindowTitle("  EXIT FROM APPLICATION");
    setFixedSize(270, 230);
    setModal(true);
    auto* picture = new QLabel(this);
    picture->setGeometry(10, 10, 125, 60);
    QPixmap goodbye = ui::loadBitmap(cx.text("CDRV1"), "bitmaps\\goodbye.bmp");
    if (!goodbye.isNull()) picture->setPixmap(goodbye.scaled(125, 60));
    auto* text = new QLabel("QUIT FROM THIS APPLICATION", this);
    text->setGeometry(10, 95, 250, 30);
    text->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(30, 165, 90, 32);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton("CANCEL", this);
    cancel->setGeometry(150, 165, 90, 32);
    cancel->setObjectName("cancel");
    // CANCEL is the default button, so Enter declines the exit; only a click on OK accepts.
    cancel->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ExitDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // showEvent runs each time the dialog is shown again; the flag keeps shown(), and its sound,
    // to the first time.
    if (!shownOnce_) {
        shownOnce_ = true;
        confirmation_.shown();
    }
}

bool FINISH(core::Context& cx, QWidget* parent) {
    ExitConfirmation confirmation(cx);
    ExitDialog d(cx, confirmation, parent);
    // Escape and the title-bar close reject the dialog, so only OK yields true.
    return confirmation.finish(d.exec() == QDialog::Accepted);
}

}  // namespace shell
