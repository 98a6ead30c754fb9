/*
 * Shows a BrowserSession as a modal Qt dialog and passes every click and key to it. Each button
 * runs its action through run(), which first settles a pending field check, then calls the
 * session, then calls showState(). showState() copies the filter back into the CODE field, shows
 * the record count, and accepts the dialog once the session says it is closing. The window keeps
 * no list state of its own, and rejecting it only marks the session as closed.
 */
#include "codes/BrowserWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/PictureLineEdit.h"
#include "ui/RecordListView.h"
#include "ui/Text.h"
#include "xbase/Text.h"

namespace codes {

template <typename F>
void BrowserWindow::run(F action) {
    // A field left for this control settles its check first (the CODE filter).
    ui::PictureLineEdit::runPendingChecks();
    action();
    showState();
}

BrowserWindow::BrowserWindow(BrowserSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(session.title()));
    setModal(true);
    resize(660, 460);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel("CODE", this));
    code_ = new ui::PictureLineEdit(ui::PictureRules("@!", 'C', BrowserSession::kFieldWidth, 0), this);
    code_->setObjectName("code");
    top->addWidget(code_);
    top->addSpacing(12);
    top->addWidget(new QLabel("SEARCH", this));
    search_ = new ui::PictureLineEdit(ui::PictureRules("", 'C', BrowserSession::kFieldWidth, 0), this);
    search_->setObjectName("search");
    top->addWidget(search_);
    auto* seek = new QPushButton("SEEK", this);
    buttons_ << seek;
    top->addWidget(seek);
    top->addStretch(1);

    list_ = new ui::RecordListView(session.list(), this);
    layout->addWidget(list_, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    for (const char* caption : {"OK", "ADD", "EDIT", "DELETE", "TOP", "BOTTOM"}) {
        auto* b = new QPushButton(caption, this);
        buttons_ << b;
        bottom->addWidget(b);
    }
    bottom->addSpacing(12);
    count_ = new QLabel(this);
    count_->setObjectName("count");
    bottom->addWidget(count_);
    bottom->addStretch(1);
    for (QPushButton* b : buttons_) {
        // Enter belongs to the list and the fields, never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Editing needs right 4, and right 14 for the users.
    for (const char* c : {"ADD", "EDIT", "DELETE"}) button(c)->setEnabled(session.canEdit());

    // The CODE filter applies when the operator leaves the field having changed it, and
    // on Enter, which then goes on to the list.
    code_->valid = [this] {
        std::string typed = ui::cp874(code_->text());
        // Leaving the field unchanged does not re-run the filter, so the list keeps its row and no
        // second not-found message appears; case and trailing blanks do not count as a change.
        if (xbase::trimTrailing(codes::upperCode(typed)) != xbase::trimTrailing(session_.cGet1))
            session_.codeFieldLeft(typed);
        showState();
        // Always valid, so focus can leave the field even when no code matched.
        return true;
    };
    code_->afterEnter = [this] {
        // Enter applies the filter even when the text is unchanged, then hands focus to the list.
        session_.codeFieldLeft(ui::cp874(code_->text()));
        showState();
        list_->setFocus(Qt::OtherFocusReason);
    };
    auto search = [this] {
        session_.searchFieldLeft(ui::cp874(search_->text()));
        showState();
    };
    // Enter in SEARCH searches directly, while SEEK goes through run() so that a pending CODE
    // check settles first.
    search_->afterEnter = search;

    connect(seek, &QPushButton::clicked, this, [this, search] { run(search); });
    connect(button("OK"), &QPushButton::clicked, this, [this] { run([this] { session_.OK(); }); });
    connect(button("ADD"), &QPushButton::clicked, this, [this] { run([this] { session_.ADD(); }); });
    connect(button("EDIT"), &QPushButton::clicked, this, [this] { run([this] { session_.EDIT(); }); });
    connect(button("DELETE"), &QPushButton::clicked, this, [this] { run([this] { session_.DELETE(); }); });
    connect(button("TOP"), &QPushButton::clicked, this, [this] { run([this] { session_.TOP(); }); });
    connect(button("BOTTOM"), &QPushButton::clicked, this, [this] { run([this] { session_.BOTTOM(); }); });
    // activated reaches the session even while Enter is unbound; the session ignores it then.
    connect(list_, &ui::RecordListView::activated, this, [this] { run([this] { session_.enter(); }); });
    connect(list_, &ui::RecordListView::doubleClicked, this, [this] { run([this] { session_.doubleClick(); }); });

    // The fields start with the session's values: the upper-cased start filter and a blank search.
    code_->setValue(xbase::Value::text(session.cGet1));
    search_->setValue(xbase::Value::text(session.cGet2));
    showState();
    list_->setFocus(Qt::OtherFocusReason);
}

QPushButton* BrowserWindow::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void BrowserWindow::showState() {
    // CFILTER stores the filter back upper-cased: the field shows it.
    if (!code_->hasFocus()) code_->setValue(xbase::Value::text(session_.cGet1));
    count_->setText(ui::qtext(session_.recordCount()));
    // Only a dialog that is already shown is accepted.
    if (session_.closing() && isVisible()) accept();
}

void BrowserWindow::reject() {
    // Escape and the close box arrive here, and the session is marked closing without setting
    // lpAccept.
    session_.close();
    QDialog::reject();
}

}  // namespace codes
