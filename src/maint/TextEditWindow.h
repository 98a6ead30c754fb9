#pragma once
// The editor's window: titled with the file's path, one multi-line edit area, SAVE and
// CANCEL. Closing the window is CANCEL: the file stays as it was.
#include <QDialog>
#include <QPlainTextEdit>

#include "maint/TextEdit.h"

namespace maint {

class TextEditWindow : public QDialog {
public:
    TextEditWindow(TextEditSession& session, QWidget* parent);
    QPlainTextEdit* editor() const { return edit_; }

    // SAVE: writes the text over the file and closes; a refusal is shown and the window
    // stays.
    void SAVE();

private:
    TextEditSession& session_;
    QPlainTextEdit* edit_;
};

}  // namespace maint
