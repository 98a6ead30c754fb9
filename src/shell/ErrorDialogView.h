#pragma once
// The Quit / Retry / Default dialog of the error handler: the error message in a bordered
// box, the stack list, and "See Error.log file", which opens the report in the text
// editor and leaves the dialog open.
#include <QDialog>

#include "core/ErrorHandler.h"

namespace shell {

class ErrorDialogView : public QDialog {
    Q_OBJECT
public:
    ErrorDialogView(const QString& title, const std::string& message, const std::vector<std::string>& stackLines,
                    bool canRetry, bool canDefault, std::function<void()> openLog, QWidget* parent = nullptr);
    core::ErrorChoice choice() const { return choice_; }

private:
    core::ErrorChoice choice_ = core::ErrorChoice::Quit;
};

// The dialog on the screen.
class QtErrorDialog final : public core::ErrorDialog {
public:
    explicit QtErrorDialog(std::string title) : title_(std::move(title)) {}
    core::ErrorChoice ask(const std::string& message, const std::vector<std::string>& stackLines, bool canRetry,
                          bool canDefault, const std::function<void()>& openLog) override;

private:
    std::string title_;
};

}  // namespace shell
