/*
 * A fixed, non-floating toolbar of square buttons styled to look raised. addPictureButton puts a
 * spacer widget before a new group and shows the picture, or else the tooltip's first four
 * characters.
 */
#include "ui/ButtonBar.h"

#include <QWidget>

namespace ui {

ButtonBar::ButtonBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    // The icon is 6 pixels smaller than the button: 28 for 34.
    setIconSize(QSize(kButtonSize - 6, kButtonSize - 6));
    setStyleSheet(
        "QToolButton { border: 2px outset #c8c8c8; background: #d4d0c8; margin: 1px; }"
        "QToolButton:pressed { border-style: inset; }");
}

QToolButton* ButtonBar::addPictureButton(const QPixmap& picture, const QString& tooltip, const QString& message,
                                         bool newGroup, std::function<void()> onClick) {
    // No gap goes before the first item, even when it starts a group.
    if (newGroup && !actions().isEmpty()) {
        auto* gap = new QWidget(this);
        gap->setFixedWidth(12);
        addWidget(gap);
    }
    auto* b = new QToolButton(this);
    b->setFixedSize(kButtonSize, kButtonSize);
    b->setAutoRaise(false);
    if (!picture.isNull()) {
        b->setIcon(QIcon(picture));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setText(tooltip.left(4));
    }
    b->setToolTip(tooltip);
    b->setStatusTip(message);
    b->setCursor(Qt::PointingHandCursor);
    // An empty onClick is ignored on click.
    connect(b, &QToolButton::clicked, this, [f = std::move(onClick)] {
        if (f) f();
    });
    addWidget(b);
    return b;
}

}  // namespace ui
