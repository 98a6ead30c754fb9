#include "reports/ReportDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "reports/ReportRunBar.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"
#include "xbase/Text.h"

namespace reports {

ReportDialog::ReportDialog(ReportForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(form_.title());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    name_ = new QLabel(this);
    ui::PictureLineEdit* first = nullptr;
    int line = 0;
    for (const ReportDialogRow& row : form_.rows()) {
        grid->addWidget(new QLabel(ui::qtext(row.label), this), line, 0);
        int column = 1;
        for (const char* n : {row.begin, row.end}) {
            if (!n) continue;
            auto* e = new ui::PictureLineEdit(ui::PictureRules(row.picture, 'C', row.width, 0), this);
            e->setObjectName(n);
            // Wide enough for the picture's characters, no wider.
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(row.width + 2, QChar('W'))) * 3 / 4);
            const std::string name(n);
            e->valid = [this, e, name] {
                std::map<std::string, std::string> before;
                for (const auto& [other, field] : fields_) before[other] = form_.value(other);
                const bool ok = form_.valid(name, ui::cp874(e->text()));
                refresh(before, name, ok);
                return ok;
            };
            fields_[name] = e;
            if (column == 3) grid->addWidget(new QLabel("-", this), line, 2, Qt::AlignCenter);
            grid->addWidget(e, line, column);
            column += 2;
            showValue(name);
            showEditable(name);
            if (!first && form_.editable(name)) first = e;
        }
        if (line == 0) grid->addWidget(name_, line, 2, 1, 2);
        ++line;
    }
    name_->setText(ui::qtext(xbase::trimTrailing(form_.reportName())));
    grid->setColumnStretch(4, 1);
    bar_ = new ReportRunBar(this);
    layout->addWidget(bar_);
    // Leaving a field for CANCEL or PRINTER checks nothing. Leaving it for START (a click
    // gives START the focus) checks it: START runs that check before anything else.
    for (QPushButton* b : {bar_->printer(), bar_->cancel()})
        for (auto& [n, e] : fields_) e->skipCheckFor(b);
    connect(bar_->printer(), &QPushButton::clicked, this, [this] {
        if (printerSetup) printerSetup();
    });
    connect(bar_->start(), &QPushButton::clicked, this, &ReportDialog::START);
    connect(bar_->cancel(), &QPushButton::clicked, this, &ReportDialog::CANCEL);
    if (first) first->setFocus();
}

ui::PictureLineEdit* ReportDialog::field(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

void ReportDialog::refresh(const std::map<std::string, std::string>& before, const std::string& checked, bool passed) {
    // A refused field keeps the text as typed, for the operator to mend, unless the check
    // gave it another value (the text a pick list gives back).
    for (const auto& [n, value] : before) {
        if (form_.value(n) != value || (n == checked && passed)) showValue(n);
        showEditable(n);
    }
    name_->setText(ui::qtext(xbase::trimTrailing(form_.reportName())));
}

void ReportDialog::showValue(const std::string& name) {
    fields_.at(name)->setValue(xbase::Value::text(form_.value(name)));
}

// A field that takes no input (a code-table report chosen once) is passed over.
void ReportDialog::showEditable(const std::string& name) {
    ui::PictureLineEdit* e = fields_.at(name);
    const bool editable = form_.editable(name);
    if (e->isReadOnly() == !editable) return;
    e->setReadOnly(!editable);
    e->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

bool ReportDialog::running() const { return bar_->running(); }

void ReportDialog::START() {
    if (bar_->running()) return;
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    for (auto& [n, e] : fields_)
        if (e->hasFocus() && !e->isReadOnly() && !e->check()) return;
    for (auto& [n, e] : fields_) e->setEnabled(false);
    std::unique_ptr<ports::Printing> printing = makePrinting ? makePrinting() : nullptr;
    if (printing) {
        std::error_code gone;
        outcome_ = bar_->run(form_.readsBeforePrinting(), [&](const ReportRunBar::Progress& progress) {
            ReportOptions run = options;
            // The preview offers only the copies of this run.
            for (const std::string& copy : {run.csvCopy, run.xlsxCopy})
                if (!copy.empty()) std::filesystem::remove(copy, gone);
            run.progress = progress;
            return form_.START(*printing, run);
        });
    }
    // The dialog stays for the next report, with the values as they were.
    form_.reopen();
    ui::PictureLineEdit* first = nullptr;
    for (const ReportDialogRow& row : form_.rows())
        for (const char* n : {row.begin, row.end})
            if (n) {
                ui::PictureLineEdit* e = fields_.at(n);
                e->setEnabled(true);
                if (!first && !e->isReadOnly()) first = e;
            }
    if (first) first->setFocus();
}

void ReportDialog::CANCEL() {
    if (!bar_->stop()) reject();
}

}  // namespace reports
