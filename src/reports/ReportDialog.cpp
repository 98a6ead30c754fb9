#include "reports/ReportDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/Messages.h"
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
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    printer_ = new QPushButton("PRINTER", this);
    start_ = new QPushButton("START", this);
    cancel_ = new QPushButton("CANCEL", this);
    for (QPushButton* b : {printer_, start_, cancel_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        // Leaving a field for CANCEL or PRINTER checks nothing; START checks first.
        for (auto& [n, e] : fields_) e->skipCheckFor(b);
    }
    connect(printer_, &QPushButton::clicked, this, [this] {
        if (printerSetup) printerSetup();
    });
    connect(start_, &QPushButton::clicked, this, &ReportDialog::START);
    connect(cancel_, &QPushButton::clicked, this, &ReportDialog::CANCEL);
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

void ReportDialog::START() {
    if (running_) return;
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    for (auto& [n, e] : fields_)
        if (e->hasFocus() && !e->check()) return;
    running_ = true;
    cancelled_ = false;
    for (auto& [n, e] : fields_) e->setEnabled(false);
    printer_->setEnabled(false);
    start_->setEnabled(false);
    ReportOptions run = options;
    // A columnar report reads the weighing table, then prints what it kept: the reading
    // fills the first half of the bar, the printing the second. A page-layout report
    // prints as it reads.
    const bool twoPasses = reportKind(session_.selection().cRepNam) != ReportKind::PageLayout;
    run.progress = [this, twoPasses](const ReportProgress& p) {
        if (!twoPasses)
            progress_->setValue(p.percent());
        else
            progress_->setValue((p.phase == ReportProgress::Phase::Selecting ? 0 : 50) + p.percent() / 2);
        QApplication::processEvents();
        return !cancelled_;
    };
    struct Done {
        ReportDialog& d;
        ~Done() { d.running_ = false; }
    } done{*this};
    std::unique_ptr<ports::Printing> printing = makePrinting ? makePrinting() : nullptr;
    if (printing) outcome_ = session_.START(*printing, run);
    accept();
}

void ReportDialog::CANCEL() {
    if (running_) {
        cancelled_ = true;
        return;
    }
    reject();
}

}  // namespace reports
