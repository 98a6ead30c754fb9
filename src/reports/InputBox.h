#pragma once
// GETBOX on the screen: an input box with the format's title and prompt over a field of 40
// characters holding the default text. OK (or Enter) gives the text as it stands, CANCEL
// the default text unchanged, always 40 characters.
#include <QDialog>
#include <string>

class QLineEdit;

namespace reports {

class InputBox : public QDialog {
    Q_OBJECT
public:
    InputBox(const std::string& title, const std::string& prompt, const std::string& text, QWidget* parent = nullptr);
    // The field's text as code page 874.
    std::string text() const;

private:
    QLineEdit* edit_;
};

// GETBOX(title, prompt, default): shows the box and returns what was entered.
std::string GETBOX(QWidget* parent, const std::string& title, const std::string& prompt, const std::string& text);

}  // namespace reports
