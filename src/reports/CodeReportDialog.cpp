/*
 * A modal dialog that takes a report code and a code range for a CodeReportSession and runs the
 * report through a ReportRunBar. Each field's check passes its text, as code page 874, to the
 * session, and then refresh() reloads the fields and the report name from the session. START runs
 * the pending checks, disables the fields, gets a Printing from makePrinting and runs the
 * session's START inside the bar, then accepts. CANCEL stops a running report or rejects the
 * dialog.
 */
#include "reports/CodeReportDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/PageLayoutTexts.h"
#include "reports/ReportRunBar.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"
#include "xbase/Text.h"

namespace reports {

CodeReportDialog::CodeReportDialog(CodeReportSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(kCodeReportDialogTitle);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    report_ = new ui::PictureLineEdit(ui::PictureRules("@!", 'C', 8, 0), this);
    report_->setObjectName("REPORT");
    from_ = new ui::PictureLineEdit(ui::PictureRules("@!", 'C', 20, 0), this);
    from_->setObjectName("CODEBEG");
    to_ = new ui::PictureLineEdit(ui::PictureRules("@!", 'C', 20, 0), this);
    to_->setObjectName("CODEEND");
    name_ = new QLabel(this);
    grid->addWidget(new QLabel("REPORT", this), 0, 0);
    grid->addWidget(report_, 0, 1);
    grid->addWidget(name_, 0, 2, 1, 2);
    grid->addWidget(new QLabel("CODE", this), 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(new QLabel("-", this), 1, 2, Qt::AlignCenter);
    grid->addWidget(to_, 1, 3);
    grid->setColumnStretch(4, 1);
    bar_ = new ReportRunBar(this);
    layout->addWidget(bar_);
    // Leaving a field for CANCEL or PRINTER checks nothing. Leaving it for START (a click
    // gives START the focus) checks it: START runs that check before anything else.
    for (QPushButton* b : {bar_->printer(), bar_->cancel()})
        for (ui::PictureLineEdit* e : {report_, from_, to_}) e->skipCheckFor(b);

    // refresh() runs whether or not the text was accepted, so the fields show what the session now
    // holds.
    report_->valid = [this] {
        const bool ok = session_.validReport(ui::cp874(report_->text()));
        refresh();
        return ok;
    };
    from_->valid = [this] {
        const bool ok = session_.validCode(false, ui::cp874(from_->text()));
        refresh();
        return ok;
    };
    to_->valid = [this] {
        const bool ok = session_.validCode(true, ui::cp874(to_->text()));
        refresh();
        return ok;
    };
    connect(bar_->printer(), &QPushButton::clicked, this, [this] {
        if (printerSetup) printerSetup();
    });
    connect(bar_->start(), &QPushButton::clicked, this, &CodeReportDialog::START);
    connect(bar_->cancel(), &QPushButton::clicked, this, &CodeReportDialog::CANCEL);
    refresh();
}

void CodeReportDialog::refresh() {
    report_->setValue(xbase::Value::text(session_.reportCode()));
    // A report is chosen once: the field takes no input after a valid code.
    report_->setReadOnly(!session_.reportEditable());
    report_->setFocusPolicy(session_.reportEditable() ? Qt::StrongFocus : Qt::NoFocus);
    from_->setValue(xbase::Value::text(session_.codeBegin()));
    to_->setValue(xbase::Value::text(session_.codeEnd()));
    name_->setText(ui::qtext(xbase::trimTrailing(session_.reportName())));
}

bool CodeReportDialog::running() const { return bar_->running(); }

void CodeReportDialog::START() {
    // A second click while a report runs does nothing.
    if (bar_->running()) return;
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    // The field that still has the focus was never left, so its check runs here. A read-only
    // report field is skipped.
    for (ui::PictureLineEdit* e : {report_, from_, to_})
        if (e->hasFocus() && !e->isReadOnly() && !e->check()) return;
    for (ui::PictureLineEdit* e : {report_, from_, to_}) e->setEnabled(false);
    // Without a factory, or when it returns no Printing, nothing runs, but the dialog still
    // accepts.
    std::unique_ptr<ports::Printing> printing = makePrinting ? makePrinting() : nullptr;
    if (printing) {
        // The bar's progress reaches the session through ReportOptions, and the run's result is
        // kept in outcome_.
        outcome_ = bar_->run(false, [&](const ReportRunBar::Progress& progress) {
            ReportOptions options;
            options.progress = progress;
            return session_.START(*printing, options);
        });
    }
    accept();
}

void CodeReportDialog::CANCEL() {
    // When stop() returns false the dialog is rejected; otherwise the press only stops the run.
    if (!bar_->stop()) reject();
}

}  // namespace reports
