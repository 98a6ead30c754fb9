/*
 * Shows a ReadingSession in a modal dialog and passes it user input. A single-shot timer drives
 * the reading: each tick runs one session cycle, updates the labels and colours from the session,
 * closes the dialog once the session reports LEXIT, and only otherwise starts the timer again. The
 * SCALE field, ACCEPT, CANCEL, Escape and the close box all go through the session. None of them
 * can close the dialog before the session allows it.
 */
#include "scale/WeightReadingDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace scale {

// NoSignal shares WaitingForZero's green on black. The return after the switch gives the same
// colours for a value outside the enumerators.
std::pair<QColor, QColor> WeightReadingDialog::stateColours(ReadingState state) {
    const QColor green(0, 255, 0), black(0, 0, 0), red(255, 0, 0);
    switch (state) {
        case ReadingState::WaitingForZero: return {green, black};
        case ReadingState::NotStable: return {black, green};
        case ReadingState::Stable: return {red, green};
        case ReadingState::NoSignal: break;
    }
    return {green, black};
}

WeightReadingDialog::WeightReadingDialog(ReadingSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(QString::fromLatin1(ReadingSession::kTitle));
    setModal(true);

    weight_ = new QLabel(this);
    QFont f(QStringLiteral("LilyUPC"));
    f.setPixelSize(80);
    f.setBold(true);
    weight_->setFont(f);
    weight_->setAlignment(Qt::AlignCenter);
    weight_->setAutoFillBackground(true);
    weight_->setMinimumWidth(520);
    stateWords_ = new QLabel(this);
    QFont words = stateWords_->font();
    words.setPixelSize(24);
    words.setBold(true);
    stateWords_->setFont(words);
    stateWords_->setAlignment(Qt::AlignCenter);

    scaleLabel_ = new QLabel(QStringLiteral("SCALE"), this);
    scaleField_ = new QLineEdit(this);
    // One character, because MULTISCL accepts only "+" or one of "1".."4".
    scaleField_->setMaxLength(1);
    scaleField_->setFixedWidth(40);
    // Upper case is forced; MULTISCL decides what is accepted.
    connect(scaleField_, &QLineEdit::textEdited, this, [this](const QString& t) { scaleField_->setText(t.toUpper()); });
    connect(scaleField_, &QLineEdit::returnPressed, this, &WeightReadingDialog::scaleEntered);

    accept_ = new QPushButton(QStringLiteral("ACCEPT"), this);
    cancel_ = new QPushButton(QStringLiteral("CANCEL"), this);
    // With auto-default off, Enter in the SCALE field reaches returnPressed and is not taken as a
    // press of ACCEPT or CANCEL.
    accept_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(accept_, &QPushButton::clicked, this, &WeightReadingDialog::acceptClicked);
    connect(cancel_, &QPushButton::clicked, this, &WeightReadingDialog::cancelClicked);

    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(scaleLabel_);
    scaleRow->addWidget(scaleField_);
    scaleRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(weight_);
    layout->addWidget(stateWords_);
    layout->addLayout(scaleRow);
    layout->addLayout(buttons);

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WeightReadingDialog::tick);

    // The field is shown only when open() left the scale unchosen.
    const bool asks = session_.asksForScale();
    scaleLabel_->setVisible(asks);
    scaleField_->setVisible(asks);
    // The first refresh shows the state set by open() before any cycle has run.
    refresh();
    startTimerIfRunning();
    if (asks) scaleField_->setFocus();
}

void WeightReadingDialog::refresh() {
    weight_->setText(QString::fromStdString(session_.weightText()));
    // The state words are a string_view that may not end in a null, so its data and size are
    // passed separately.
    stateWords_->setText(QString::fromLatin1(session_.stateWords().data(), session_.stateWords().size()));
    auto [fg, bg] = stateColours(session_.state());
    QPalette pal = weight_->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Window, bg);
    weight_->setPalette(pal);
    cancel_->setVisible(session_.cancelOffered());
}

void WeightReadingDialog::startTimerIfRunning() {
    // No cycle is started after the session ends. The interval comes from the settings, which hold
    // it between 10 and 5000 ms.
    if (session_.timerRunning() && !session_.LEXIT()) timer_.start(session_.timerMs());
}

void WeightReadingDialog::tick() {
    // The timer is stopped while a cycle runs and started again after it: cycles never
    // overlap, however long a cycle waits for a frame.
    session_.RCOMM();
    refresh();
    finishIfDone();
    startTimerIfRunning();
}

void WeightReadingDialog::scaleEntered() {
    if (session_.MULTISCL(scaleField_->text().toStdString())) {
        // Once accepted, the scale cannot be changed for the rest of the reading.
        scaleField_->setEnabled(false);
        refresh();
        finishIfDone();  // the scale's port could not be opened
        startTimerIfRunning();
    } else {
        // The rejected entry is selected, so the next key typed replaces it.
        scaleField_->selectAll();
    }
}

void WeightReadingDialog::acceptClicked() {
    session_.accept();
    finishIfDone();
}

void WeightReadingDialog::cancelClicked() {
    session_.cancel();
    refresh();
    finishIfDone();
}

void WeightReadingDialog::finishIfDone() {
    if (!session_.LEXIT()) return;
    timer_.stop();
    // Every ending closes with Accepted, including a cancel and a lost signal. The weight and the
    // reason come from the session's close(), not from the dialog's result.
    QDialog::done(QDialog::Accepted);
}

void WeightReadingDialog::reject() {
    // While the session runs, Escape acts as CANCEL only where CANCEL is offered; otherwise it
    // does nothing.
    if (session_.LEXIT())
        QDialog::reject();
    else if (session_.cancelOffered())
        cancelClicked();
}

void WeightReadingDialog::closeEvent(QCloseEvent* e) {
    // A close box press cancels first where that is allowed. The window then closes only if the
    // session has ended.
    if (!session_.LEXIT() && session_.cancelOffered()) session_.cancel();
    if (session_.LEXIT())
        e->accept();
    else
        e->ignore();
}

}  // namespace scale
