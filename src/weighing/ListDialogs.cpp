#include "weighing/ListDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/ListButton.h"
#include "ui/PictureLineEdit.h"
#include "ui/RecordListView.h"
#include "ui/Text.h"
#include "weighing/WeighingSession.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

constexpr int kWidth = 488;
constexpr int kHeight = 400;
constexpr int kTextChars = 20;

// The widest text of each column of both lists (number, truck, date, time, weight); the
// truck column keeps its own width.
const char* const kWidest[] = {"0000000000", "", "00/00/0000", "00:00:00", "000000"};

// The lists' column widths suit a small dialog font; with the screen font here a column too
// narrow for its widest text (the time, the weight) grows to hold it, and the dialog grows
// with the columns (never below its own size) so that none is cut off at the right.
void fitColumns(QDialog& d, ui::RecordListView& list, int margins) {
    QHeaderView* h = list.table()->horizontalHeader();
    const QFontMetrics fm = list.table()->fontMetrics();
    int total = 0;
    for (int i = 0; i < h->count(); ++i) {
        int w = h->sectionSize(i);
        if (i < static_cast<int>(std::size(kWidest)) && *kWidest[i])
            w = std::max(w, fm.horizontalAdvance(QString::fromLatin1(kWidest[i])) + 12);
        h->resizeSection(i, w);
        total += w;
    }
    total += 2 * list.table()->frameWidth() + list.scrollBar()->sizeHint().width() + margins;
    d.setFixedSize(std::max(kWidth, total), kHeight);
}

}  // namespace

InProcessDialog::InProcessDialog(ui::RecordList& list, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::qtext(kInProcessTitle));
    setFixedSize(kWidth, kHeight);
    list_ = new ui::RecordListView(list, this);
    select_ = ui::listButton("SELECT", "PLEASE SELECT TRUCK IN PROCESS", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_, 1);
    layout->addWidget(select_, 0, Qt::AlignLeft);
    fitColumns(*this, *list_, 8);
    connect(select_, &QPushButton::clicked, this, &InProcessDialog::choose);
    connect(list_, &ui::RecordListView::activated, this, &InProcessDialog::choose);
    connect(list_, &ui::RecordListView::doubleClicked, this, &InProcessDialog::choose);
    list_->setFocus(Qt::OtherFocusReason);
}

void InProcessDialog::choose() {
    // An empty list has no row to take.
    if (!list_->window().pastEnd()) accept();
}

SearchListDialog::SearchListDialog(WeighingSession& session, ui::RecordList& list, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::qtext(kSearchTitle));
    setFixedSize(kWidth, kHeight);
    list_ = new ui::RecordListView(list, this);
    buttons_ << ui::listButton("SELECT", "SELECT THIS RECORD", this) << ui::listButton("TOP", "GO TO TOP OF FILE", this)
             << ui::listButton("BOTTOM", "GO TO BOTTOM OF FILE", this);
    text_ = new ui::PictureLineEdit(ui::PictureRules("", 'C', kTextChars, 0), this);
    text_->setObjectName("text");

    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons_) row->addWidget(b);
    row->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_, 1);
    layout->addLayout(row);
    fitColumns(*this, *list_, 8);

    // Leaving the text field runs the find-next with the trimmed text; the list then shows
    // the record it found (or the one it started from).
    text_->valid = [this, &session, &list] {
        std::string typed = ui::cp874(text_->text());
        session.PROCSEEKS(xbase::trimBlanks(typed));
        list.refresh();
        return true;
    };
    // A button pressed while the text field waits for its check lets the search run first.
    auto settled = [this](auto action) {
        return [this, action] {
            ui::PictureLineEdit::runPendingChecks();
            action();
        };
    };
    connect(button("SELECT"), &QPushButton::clicked, this, settled([this] { accept(); }));
    connect(button("TOP"), &QPushButton::clicked, this, settled([this] { list_->window().top(); }));
    connect(button("BOTTOM"), &QPushButton::clicked, this, settled([this] { list_->window().bottom(); }));
    connect(list_, &ui::RecordListView::activated, this, &QDialog::accept);
    connect(list_, &ui::RecordListView::doubleClicked, this, &QDialog::accept);
    list_->setFocus(Qt::OtherFocusReason);
}

QPushButton* SearchListDialog::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

bool QtInProcessPicker::pick(ui::RecordList& list) {
    InProcessDialog d(list, parent_);
    return d.exec() == QDialog::Accepted;
}

void QtSearchDialog::run(WeighingSession& session, ui::RecordList& list) {
    SearchListDialog d(session, list, parent_);
    d.exec();
}

}  // namespace weighing
