#include "ui/QtUi.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

#include "ui/Text.h"

namespace ui {

namespace {
// A message box is only as wide as its text and buttons, and the window title ("  TRUCK
// WEIGHING PROCESS") is cut to fit: a spacer as wide as the title (and the title bar's
// buttons) keeps it whole.
void fitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 140;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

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
    fitTitle(box);
    box.exec();
}

bool QtUi::yesNo(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Question, qtext(title), qtext(text), QMessageBox::Yes | QMessageBox::No, parent());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fitTitle(box);
    return box.exec() == QMessageBox::Yes;
}

void QtUi::beep() { QApplication::beep(); }

}  // namespace ui
