#include "ui/QtUi.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/Text.h"

namespace ui {

QWidget* QtUi::parent() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return fallbackParent.data();
}

void QtUi::message(std::string_view title, std::string_view text, ports::MsgKind kind) {
    QMessageBox::Icon icon = kind == ports::MsgKind::Info   ? QMessageBox::Information
                             : kind == ports::MsgKind::Stop ? QMessageBox::Critical
                                                            : QMessageBox::Warning;
    QMessageBox box(icon, qtext(title), qtext(text), QMessageBox::Ok, parent());
    box.exec();
}

bool QtUi::yesNo(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Question, qtext(title), qtext(text), QMessageBox::Yes | QMessageBox::No, parent());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtUi::beep() { QApplication::beep(); }

}  // namespace ui
