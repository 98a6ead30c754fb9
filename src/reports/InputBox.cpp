/*
 * A modal dialog holding a prompt label, a line edit limited to 40 characters, and OK/CANCEL
 * buttons. GETBOX runs the dialog and converts between the Qt string and code page 874 text padded
 * to 40 characters.
 */
#include "reports/InputBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Text.h"
#include "xbase/Text.h"

namespace reports {

namespace {
constexpr int kWidth = 40;
}

InputBox::InputBox(const std::string& title, const std::string& prompt, const std::string& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(ui::qtext(title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ui::qtext(prompt), this));
    // The default is shown without its trailing blanks and fully selected, so typing replaces it
    // at once.
    edit_ = new QLineEdit(ui::qtext(xbase::trimTrailing(text)), this);
    edit_->setMaxLength(kWidth);
    // Wide enough for 42 average characters, so all 40 characters of the field show.
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * (kWidth + 2));
    edit_->selectAll();
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("CANCEL", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string InputBox::text() const { return xbase::padTo(ui::cp874(edit_->text()), kWidth); }

std::string GETBOX(QWidget* parent, const std::string& title, const std::string& prompt, const std::string& text) {
    InputBox box(title, prompt, text, parent);
    // Cancelling, or closing the box, returns the given default padded to the same width as an
    // entered text.
    if (box.exec() != QDialog::Accepted) return xbase::padTo(text, kWidth);
    return box.text();
}

}  // namespace reports
