#include "link/HostingDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/LinkTexts.h"
#include "ui/Text.h"

namespace datalink {

namespace {
// How often the dialog looks whether the session's 2-second timer is due.
constexpr int kPollMs = 100;
}  // namespace

HostingDialog::HostingDialog(HostSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(kHostDialogTitle));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName("STATUS");
    status_->setAlignment(Qt::AlignCenter);
    status_->setMinimumSize(360, 48);
    QFont big = status_->font();
    big.setBold(true);
    status_->setFont(big);
    layout->addWidget(status_);
    error_ = new QLabel(this);
    error_->setObjectName("ERROR");
    error_->setStyleSheet("color: #c00000");
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    values_ = new QLabel(this);
    values_->setObjectName("VALUES");
    values_->setAlignment(Qt::AlignCenter);
    values_->hide();
    layout->addWidget(values_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    cancel_ = new QPushButton("CANCEL", this);
    cancel_->setMinimumWidth(90);
    row->addWidget(cancel_);
    row->addStretch(1);
    connect(cancel_, &QPushButton::clicked, this, &HostingDialog::CANCEL);

    session_.onStatus = [this](const std::string& text) { showStatus(text); };
    // A table that failed during a call: the call has ended "<< INCOMPLETED >>" and the
    // host goes on waiting; the operator sees why without a box that would stop hosting.
    session_.onError = [this](const std::exception& e) {
        error_->setText(ui::qtext(e.what()));
        error_->show();
    };
    status_->setText(ui::qtext(session_.status()));
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &HostingDialog::poll);
}

HostingDialog::~HostingDialog() {
    session_.onStatus = nullptr;
    session_.onError = nullptr;
}

void HostingDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (started_) return;
    started_ = true;
    session_.CREATETM();
    timer_->start();
}

void HostingDialog::showStatus(const std::string& text) {
    status_->setText(ui::qtext(text));
    // The tick holds the event loop: paint now, but leave clicks queued until it ends.
    if (inTick_) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HostingDialog::poll() {
    if (inTick_ || cancelled_ || !session_.timerDue()) return;
    inTick_ = true;
    const int calls = session_.callsAnswered();
    try {
        session_.TRANCHK();
    } catch (...) {
        // On its way to the error handler: hosting goes on with the next tick.
        inTick_ = false;
        session_.CREATETM();
        throw;
    }
    inTick_ = false;
    // The status moves on to waiting; what the call could not send whole stays in view.
    if (session_.callsAnswered() != calls) {
        const ValueCounts& counts = session_.valueCounts();
        values_->setText(ui::qtext(counts.total() > 0 ? valuesNotInFull(counts, "SENT") : std::string()));
        values_->setVisible(counts.total() > 0);
    }
    if (cancelled_) QDialog::reject();
}

void HostingDialog::CANCEL() {
    cancelled_ = true;
    timer_->stop();
    if (!inTick_) QDialog::reject();
}

}  // namespace datalink
