/*
 * Lays out the progress bar over a right-aligned row of PRINTER, START and CANCEL, and runs a
 * report with a callback that moves the bar, keeps the event loop turning and answers whether
 * stop() was called.
 */
#include "reports/ReportRunBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

ReportRunBar::ReportRunBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    printer_ = new QPushButton("PRINTER", this);
    start_ = new QPushButton("START", this);
    cancel_ = new QPushButton("CANCEL", this);
    for (QPushButton* b : {printer_, start_, cancel_}) {
        // No button becomes the default on focus, so Return in a field does not press one.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
}

ReportOutcome ReportRunBar::run(bool twoPasses, const std::function<ReportOutcome(const Progress&)>& report) {
    running_ = true;
    cancelled_ = false;
    printer_->setEnabled(false);
    start_->setEnabled(false);
    // Clears running_ and re-enables PRINTER and START however report returns, even by an
    // exception.
    struct Done {
        ReportRunBar& bar;
        ~Done() {
            bar.running_ = false;
            bar.printer_->setEnabled(true);
            bar.start_->setEnabled(true);
        }
    } done{*this};
    return report([this, twoPasses](const ReportProgress& p) {
        if (!twoPasses)
            progress_->setValue(p.percent());
        else
            progress_->setValue((p.phase == ReportProgress::Phase::Selecting ? 0 : 50) + p.percent() / 2);
        // Lets a CANCEL click reach stop(); the flag it sets is returned as false by this
        // callback.
        QApplication::processEvents();
        return !cancelled_;
    });
}

bool ReportRunBar::stop() {
    if (!running_) return false;
    cancelled_ = true;
    return true;
}

}  // namespace reports
