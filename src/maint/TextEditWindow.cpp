/*
 * Shows a TextEditSession's text in an unwrapped plain-text editor with SAVE and CANCEL. SAVE
 * hands the editor's raw text to the session. On a refusal the message is shown and the window
 * stays open; on success the window closes with accept.
 */
#include "maint/TextEditWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "maint/MaintTexts.h"
#include "ui/Text.h"

namespace maint {

namespace {
// The document's own text: toPlainText() would turn no-break spaces (0xA0 in CP874)
// into blanks.
std::string documentText(const QPlainTextEdit& e) {
    QString s = e.document()->toRawText();
    // The document holds its line breaks as paragraph or line separators; they are turned back
    // into the "\n" the session expects.
    s.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
    s.replace(QChar(QChar::LineSeparator), QChar('\n'));
    return s.toStdString();
}
}  // namespace

TextEditWindow::TextEditWindow(TextEditSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QString::fromStdString(session_.title()));
    setModal(true);
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    // No wrapping, so each line of the file stays one line on screen.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setPlainText(QString::fromStdString(session_.text()));
    layout->addWidget(edit_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    auto* save = new QPushButton("SAVE", this);
    auto* cancel = new QPushButton("CANCEL", this);
    for (QPushButton* b : {save, cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
    connect(save, &QPushButton::clicked, this, &TextEditWindow::SAVE);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TextEditWindow::SAVE() {
    if (!session_.save(documentText(*edit_))) {
        QMessageBox::warning(this, ui::qtext(kEditorTitle), ui::qtext(session_.refusal()));
        return;
    }
    accept();
}

}  // namespace maint
