/*
 * Builds the audit trail dialog over an AuditTrailSession and answers that session's questions
 * through the AuditQuestions interface it implements. The constructor opens the session first and
 * stops there when that fails, so the caller checks opened() before exec. Each button click, and
 * Return in the search field, goes through act(). act() runs the session's procedure, then
 * refreshes the list, or rejects the dialog when the session has closed. The record list view
 * reads the session's list, so the destructor deletes it before the session member is destroyed.
 */
#include "audit/AuditTrailView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ports/Paths.h"
#include "ui/DateRangeFields.h"
#include "ui/ListButton.h"
#include "ui/QtPrinting.h"
#include "ui/RecordListView.h"
#include "ui/Text.h"

namespace audit {

namespace {

constexpr int kWidth = 798;
constexpr int kHeight = 530;
constexpr int kSearchChars = 40;

}  // namespace

// --- the audit trail screen ---

AuditTrailDialog::AuditTrailDialog(core::Context& cx, ports::Printing& printing, QWidget* parent)
    : QDialog(parent), cx_(cx), session_(cx, *this, printing) {
    // When the table cannot be opened, no widgets are built and list_ stays null; runAuditTrail
    // then never shows the dialog.
    if (!session_.open()) return;
    setWindowTitle(ui::qtext(kListTitle));
    setFixedSize(kWidth, kHeight);
    list_ = new ui::RecordListView(session_.list(), this);
    buttons_ << ui::listButton("TOP", "GO TO TOP OF DATA", this)
             << ui::listButton("BOTTOM", "GO TO BOTTOM OF DATA", this)
             << ui::listButton("PRINT", "PRINT AUDIT TRIAL REPORT", this)
             << ui::listButton("BACKUP", "BACKUP AUDIT TRIAL RECORD", this)
             << ui::listButton("DELETE", "DELETE AUDIT TRIAL RECORD", this)
             << ui::listButton("EXIT", "EXIT FROM AUDIT TRIAL RECORD", this);
    search_ = new QLineEdit(this);
    search_->setObjectName("search");
    search_->setMaxLength(kSearchChars);
    auto* searchButton = ui::listButton("SEARCH", "SEARCH AUDIT TRIAL RECORD", this);
    buttons_ << searchButton;

    // The widths suit a small dialog font; with the screen font a column too narrow for
    // its widest text (the time) grows to hold it, and the last column gives the room.
    QHeaderView* header = list_->table()->horizontalHeader();
    const QFontMetrics fm = list_->table()->fontMetrics();
    const char* widest[] = {"00/00/0000", "00:00:00", "0000000000"};
    // Example: if "00:00:00" measures 50 pixels, the time column needs 62; a section already 70
    // wide keeps its width, while one 55 wide grows to 62.
    for (int i = 0; i < 3; ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), fm.horizontalAdvance(widest[i]) + 12));

    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons_)
        if (b != searchButton) row->addWidget(b);
    // The search field takes the row's spare width and its button stays after it, wherever the
    // button sits in buttons_.
    row->addWidget(search_, 1);
    row->addWidget(searchButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_, 1);
    layout->addLayout(row);

    const bool mayChange = session_.mayChange();
    // Printing, backup and deletion follow the session's permission; the other buttons stay
    // enabled.
    for (const char* c : {"PRINT", "BACKUP", "DELETE"}) button(c)->setEnabled(mayChange);

    connect(button("TOP"), &QPushButton::clicked, this, [this] { act([this] { session_.list().top(); }); });
    connect(button("BOTTOM"), &QPushButton::clicked, this, [this] { act([this] { session_.list().bottom(); }); });
    connect(button("PRINT"), &QPushButton::clicked, this, [this] { act([this] { session_.AUDITREP(); }); });
    connect(button("BACKUP"), &QPushButton::clicked, this, [this] { act([this] { session_.AUDITSAVE(); }); });
    connect(button("DELETE"), &QPushButton::clicked, this, [this] { act([this] { session_.AUDITDEL(); }); });
    connect(button("EXIT"), &QPushButton::clicked, this, &QDialog::accept);
    auto search = [this] {
        // The typed text is converted by ui::cp874 before the search, and focus then returns to
        // the list so the keys move the highlighted row.
        act([this] { session_.AUDITFIND(ui::cp874(search_->text())); });
        list_->setFocus(Qt::OtherFocusReason);
    };
    connect(searchButton, &QPushButton::clicked, this, search);
    connect(search_, &QLineEdit::returnPressed, this, search);
    list_->setFocus(Qt::OtherFocusReason);

    chooseFile = [this](const QString& title, const QString& folder, const QString& filter) {
        // No overwrite prompt is shown for an existing file; QFileDialog returns an empty string
        // when the operator cancels.
        return QFileDialog::getSaveFileName(this, title, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    };
}

AuditTrailDialog::~AuditTrailDialog() {
    // The view goes before the session closes the table under it.
    delete list_;
    list_ = nullptr;
}

// Finds a button by its text among buttons_, the search button included; nullptr when no caption
// matches.
QPushButton* AuditTrailDialog::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void AuditTrailDialog::act(const std::function<void()>& action) {
    // Also when the action raised an error (the error handler reports it): the list shows
    // the table as the action left it, or the screen closes when the table is gone.
    auto settle = [this] {
        if (!session_.isOpen())
            reject();
        else
            list_->refresh();
    };
    try {
        action();
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

std::optional<DateRange> AuditTrailDialog::dateRange(std::string_view title) {
    // The date range dialog gets the clock's current day number; cancelling it returns no range.
    ui::DateRangeDialog d(title, cx_.clock.now().jdn, this);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.range();
}

std::string AuditTrailDialog::backupFile(std::string_view title, const std::string& folder, std::string_view filterName,
                                         const std::string& pattern) {
    // Example: filter name "Backup files" and pattern "*.bak" give the Qt filter "Backup files
    // (*.bak)".
    const QString filter = ui::qtext(filterName) + " (" + QString::fromStdString(pattern) + ")";
    const QString dir = QString::fromStdString(ports::resolvePath(folder));
    // The chosen path is converted back by ui::cp874; a cancelled dialog gives an empty path.
    return ui::cp874(chooseFile(ui::qtext(title), dir, filter));
}

void runAuditTrail(core::Context& cx, QWidget* parent, const ui::PrinterChoices* choices) {
    // The printing object lives on this stack frame for as long as the dialog, whose session
    // receives it.
    ui::QtPrinting printing(cx.ui, choices, parent);
    AuditTrailDialog d(cx, printing, parent);
    // No dialog is shown when the session could not open its table.
    if (!d.opened()) return;
    d.exec();
}

}  // namespace audit
