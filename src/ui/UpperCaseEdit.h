#pragma once
// A short edit field that turns letters to upper case as they are typed (the "@!"
// picture), optionally hiding what is typed, with a fixed number of characters.
#include <QLineEdit>

namespace ui {

class UpperCaseEdit : public QLineEdit {
    Q_OBJECT
public:
    UpperCaseEdit(int maxChars, bool hidden, QWidget* parent = nullptr);
};

}  // namespace ui
