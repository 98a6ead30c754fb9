/*
 * Builds the modal remote-pull form and runs one pull from it. The constructor fills the fields
 * and the nine boxes from PullEntry::fresh. entry() reads them back as a PullEntry. OK() runs the
 * pending field checks and the date check, hands that entry to FCLIENT_OK, and closes the dialog
 * only on Pulled. The call FCLIENT_OK makes goes through runInWaitWindow, which swaps the
 * session's onWait for one that updates its label and still calls the previous handler, then puts
 * the previous handler back when the call returns or throws.
 */
#include "link/RemoteDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/LinkTexts.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"

namespace datalink {

namespace {

ui::PictureLineEdit* field(QWidget* parent, const char* name, std::string_view picture, int width) {
    auto* e = new ui::PictureLineEdit(ui::PictureRules(picture, 'C', width, 0), parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

RemoteDialog::RemoteDialog(core::Context& cx, PullSession& session, QWidget* parent)
    : QDialog(parent), cx_(cx), session_(session) {
    setWindowTitle(ui::qtext(kRemoteTitle));
    setModal(true);
    // The fresh entry gives the starting dates and the starting tick of each box; nothing else
    // here reads it.
    const PullEntry fresh = PullEntry::fresh(cx);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    user_ = field(this, "USER", "@!", 6);
    password_ = field(this, "PASSWORD", "@!", 6);
    password_->setEchoMode(QLineEdit::Password);
    // Emplaced here, between PASSWORD and TEL.No., rather than in the initializer list, so its two
    // date edits are created in that position.
    dates_.emplace(this, core::DateRange{fresh.start, fresh.stop});
    telephone_ = field(this, "TELNO", "", 15);
    const std::pair<const char*, ui::PictureLineEdit*> rows[] = {{"USER", user_},
                                                                 {"PASSWORD", password_},
                                                                 {"START", dates_->start()},
                                                                 {"STOP", dates_->stop()},
                                                                 {"TEL.No.", telephone_}};
    int r = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(edit, r++, 1);
    }
    // Indexed by box position, so pullBoxCaptions must return at least nine captions; box i sits
    // in column 2, row i, beside the five label rows and below them.
    const std::vector<std::string> captions = pullBoxCaptions(cx.text("CTABLE"));
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(ui::qtext(captions[i]), this);
        // Object names run BOX1 to BOX9 (i + 1), matching the 1-based selection positions.
        boxes_[i]->setObjectName(QString("BOX%1").arg(i + 1));
        boxes_[i]->setChecked(fresh.boxes[i]);
        grid->addWidget(boxes_[i], static_cast<int>(i), 2);
    }
    grid->setColumnMinimumWidth(1, 140);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    ok_ = new QPushButton("OK", this);
    cancel_ = new QPushButton("CANCEL", this);
    for (QPushButton* b : {ok_, cancel_}) {
        // Not auto-default, so Enter in a field does not press OK or CANCEL.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    // Each edit is handed CANCEL through skipCheckFor; OK does not rely on this and runs the
    // pending checks itself.
    for (ui::PictureLineEdit* e : {user_, password_, dates_->start(), dates_->stop(), telephone_})
        e->skipCheckFor(cancel_);
    connect(ok_, &QPushButton::clicked, this, &RemoteDialog::OK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

PullEntry RemoteDialog::entry() const {
    PullEntry e;
    e.user = ui::cp874(user_->text());
    e.password = ui::cp874(password_->text());
    const core::DateRange dates = dates_->range();
    e.start = dates.start;
    e.stop = dates.stop;
    e.telephone = ui::cp874(telephone_->text());
    for (std::size_t i = 0; i < boxes_.size(); ++i) e.boxes[i] = boxes_[i]->isChecked();
    return e;
}

void RemoteDialog::OK() {
    // A failed field or date check returns here, leaving okPressed_ and outcome_ as they were.
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    if (!dates_->check()) return;
    // Set before the call, so it stays true whatever FCLIENT_OK returns or if it throws.
    okPressed_ = true;
    outcome_ = FCLIENT_OK(
        cx_, session_, entry(), [this](const std::function<void()>& call) { runInWaitWindow(session_, this, call); },
        UsersQuestion::Ask);
    // Any other outcome keeps the dialog open, with outcome() telling the caller why.
    if (outcome_ == PullStart::Pulled) accept();
}

void runInWaitWindow(PullSession& session, QWidget* parent, const std::function<void()>& call) {
    QDialog window(parent);
    window.setObjectName("WAITWINDOW");
    window.setWindowTitle(ui::qtext(kRemoteTitle));
    window.setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(ui::qtext(kDataPulling), &window);
    text->setObjectName("MESSAGE");
    text->setAlignment(Qt::AlignCenter);
    text->setFrameStyle(QFrame::Panel | QFrame::Raised);
    text->setLineWidth(2);
    text->setMinimumSize(380, 90);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    layout->addWidget(text);
    window.setModal(true);
    window.show();
    // The call holds the event loop: paint each text at once, take no clicks meanwhile.
    auto paint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    paint();
    // The handler in place before this window, kept so it is still called and can be put back.
    auto before = session.onWait;
    // Captures text and before by reference; both live only until this function returns, which the
    // Restore below guarantees the handler does not outlive.
    session.onWait = [&](const std::string& s) {
        text->setText(ui::qtext(s));
        paint();
        if (before) before(s);
    };
    // Declared after the swap, so its destructor puts back `before` when the function ends, by
    // return or by exception.
    struct Restore {
        PullSession& s;
        std::function<void(const std::string&)> f;
        ~Restore() { s.onWait = f; }
    } restore{session, before};
    // The window is a local, so it closes as soon as the call returns.
    call();
}

}  // namespace datalink
