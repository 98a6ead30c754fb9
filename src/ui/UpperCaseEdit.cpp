#include "ui/UpperCaseEdit.h"

#include <QFontMetrics>

namespace ui {

UpperCaseEdit::UpperCaseEdit(int maxChars, bool hidden, QWidget* parent) : QLineEdit(parent) {
    setMaxLength(maxChars);
    if (hidden) setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Only the ASCII letters change, as the "@!" picture does; Thai is kept.
        QString u = t;
        for (QChar& c : u)
            if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
        if (u != t) {
            int pos = cursorPosition();
            setText(u);
            setCursorPosition(pos);
        }
    });
    setFixedWidth(fontMetrics().horizontalAdvance(QString(maxChars + 2, 'W')));
}

}  // namespace ui
