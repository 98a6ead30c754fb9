#include "reports/ReportDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/Messages.h"
#include "reports/ReportRunBar.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"
#include "xbase/Text.h"

namespace reports {

ReportDialog::ReportDialog(ReportDialogSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(kReportTitle);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    name_ = new QLabel(this);
    int line = 0;
    for (const ReportDialogRow& row : session_.rows()) {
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
                const bool ok = session_.valid(name, ui::cp874(e->text()));
                if (ok || name == "cRepNam") showValue(name);
                return ok;
            };
            fields_[name] = e;
            if (column == 3) grid->addWidget(new QLabel("-", this), line, 2, Qt::AlignCenter);
            grid->addWidget(e, line, column);
            column += 2;
            showValue(name);
        }
        if (line == 0) grid->addWidget(name_, line, 2, 1, 2);
        ++line;
    }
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
    fields_.at("cRepNam")->setFocus();
}

ui::PictureLineEdit* ReportDialog::field(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

void ReportDialog::showValue(const std::string& name) {
    fields_.at(name)->setValue(xbase::Value::text(session_.value(name)));
    if (name == "cRepNam") name_->setText(ui::qtext(session_.reportName()));
}

bool ReportDialog::running() const { return bar_->running(); }

void ReportDialog::START() {
    if (bar_->running()) return;
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    for (auto& [n, e] : fields_)
        if (e->hasFocus() && !e->check()) return;
    for (auto& [n, e] : fields_) e->setEnabled(false);
    std::unique_ptr<ports::Printing> printing = makePrinting ? makePrinting() : nullptr;
    // A page-layout report prints as it reads; a columnar one reads, then prints.
    const bool twoPasses = reportKind(session_.selection().cRepNam) != ReportKind::PageLayout;
    if (printing) {
        outcome_ = bar_->run(twoPasses, [&](const ReportRunBar::Progress& progress) {
            ReportOptions run = options;
            if (run.csvCopy) run.csvCopy->clear();
            run.progress = progress;
            return session_.START(*printing, run);
        });
    }
    accept();
}

void ReportDialog::CANCEL() {
    if (!bar_->stop()) reject();
}

}  // namespace reports
