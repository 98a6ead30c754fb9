/*
 * Builds the error handler's modal dialog and gets the operator's answer from it. The view lays
 * out the bordered message, the stack list and one button per allowed choice. Each choice button
 * stores its ErrorChoice in choice_ and accepts the dialog, while the log button only calls the
 * supplied callback. QtErrorDialog::ask creates a view over the active window, runs it to its end
 * and reads choice() back, so a dialog closed any other way reports the initial Quit.
 */
#include "shell/ErrorDialogView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Text.h"

namespace shell {

ErrorDialogView::ErrorDialogView(const QString& title, const std::string& message,
                                 const std::vector<std::string>& stackLines, bool canRetry, bool canDefault,
                                 std::function<void()> openLog, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    // 300 by 250 dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    QFontMetrics fm(font());
    // Worked example: an average width of 7 and a height of 16 give 300*7/4 = 525 by 250*16/8 =
    // 500 pixels.
    resize(300 * fm.averageCharWidth() / 4, 250 * fm.height() / 8);

    auto* box = new QLabel(ui::qtext(message), this);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setWordWrap(true);
    box->setMargin(6);
    box->setObjectName("message");
    auto* listLabel = new QLabel("&Stack List", this);
    auto* list = new QListWidget(this);
    list->setObjectName("stack");
    for (const auto& l : stackLines) list->addItem(ui::qtext(l));
    listLabel->setBuddy(list);

    auto* buttons = new QHBoxLayout;
    // Each button's slot captures its own choice by value, so the button clicked decides the
    // answer; Quit is always offered, Retry and Default only when the caller allows them.
    auto add = [&](const char* text, core::ErrorChoice c) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, [this, c] {
            choice_ = c;
            accept();
        });
        buttons->addWidget(b);
        return b;
    };
    add("&Quit", core::ErrorChoice::Quit)->setObjectName("quit");
    if (canRetry) add("&Retry", core::ErrorChoice::Retry)->setObjectName("retry");
    if (canDefault) add("&Default", core::ErrorChoice::Default)->setObjectName("default");
    buttons->addStretch();
    auto* see = new QPushButton("See Error.log file", this);
    see->setObjectName("seelog");
    // The callback is moved into the slot and lives as long as the dialog; an empty function makes
    // the button do nothing and, since it never accepts, the dialog stays open.
    connect(see, &QPushButton::clicked, this, [f = std::move(openLog)] {
        if (f) f();
    });
    buttons->addWidget(see);

    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addWidget(listLabel);
    // Stretch factor 1 gives the stack list all spare height when the dialog grows.
    v->addWidget(list, 1);
    v->addLayout(buttons);
}

core::ErrorChoice QtErrorDialog::ask(const std::string& message, const std::vector<std::string>& stackLines,
                                     bool canRetry, bool canDefault, const std::function<void()>& openLog) {
    ErrorDialogView d(ui::qtext(title_), message, stackLines, canRetry, canDefault, openLog,
                      QApplication::activeWindow());
    d.exec();  // closing the dialog is Quit
    return d.choice();
}

}  // namespace shell
