/*
 * Shows a LiveWeight as a large right-aligned figure, with the scale caption and the unit above it
 * and the state in words on a coloured band below. The view redraws once at construction and then
 * on each changed signal of the feed; refresh reads everything from the feed's live weight, so the
 * view keeps no weight of its own.
 */
#include "scale/LiveWeightView.h"

#include <QGridLayout>
#include <QLabel>

namespace scale {

// Lent has no case and, like Waiting and Stopped, reaches the dark grey band below the switch.
std::pair<QColor, QColor> LiveWeightView::stateColours(LiveState s) {
    switch (s) {
        case LiveState::Stable: return {QColor(0, 140, 0), Qt::white};
        case LiveState::Motion: return {QColor(255, 200, 0), Qt::black};
        case LiveState::Negative: return {QColor(230, 110, 0), Qt::black};
        case LiveState::NoSignal: return {QColor(110, 110, 110), Qt::white};
        case LiveState::PortError: return {QColor(200, 0, 0), Qt::white};
        case LiveState::Waiting:
        case LiveState::Stopped: break;
    }
    return {QColor(60, 60, 60), Qt::white};
}

LiveWeightView::LiveWeightView(LiveWeightFeed& feed, int figurePixels, QWidget* parent) : QFrame(parent), feed_(feed) {
    setObjectName("liveweight");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The rule is scoped to the object name so that the border and background do not cascade into
    // the child labels.
    setStyleSheet("#liveweight { background: rgb(20,28,20); border: 2px solid rgb(90,90,90); }");

    figure_ = new QLabel(this);
    QFont big = font();
    big.setPixelSize(figurePixels);
    big.setBold(true);
    figure_->setFont(big);
    figure_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure_->setStyleSheet("color: rgb(120,255,120); padding-right: 6px;");
    // With 48-pixel digits the figure is at least 192 pixels wide.
    figure_->setMinimumWidth(figurePixels * 4);

    // The caption label is set only here; refresh updates just the tooltip's copy of it.
    scale_ = new QLabel(QString::fromStdString(feed.live().scaleCaption()), this);
    scale_->setStyleSheet("color: rgb(200,200,200);");

    words_ = new QLabel(this);
    QFont bold = font();
    // The words are a third of the figure's height, but never under 12 pixels.
    bold.setPixelSize(std::max(12, figurePixels / 3));
    bold.setBold(true);
    words_->setFont(bold);
    words_->setAlignment(Qt::AlignCenter);
    words_->setAutoFillBackground(true);

    auto* unit = new QLabel(QStringLiteral("Kg."), this);
    unit->setStyleSheet("color: rgb(200,200,200);");
    unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setSpacing(2);
    grid->addWidget(scale_, 0, 0);
    grid->addWidget(unit, 0, 1);
    grid->addWidget(figure_, 1, 0, 1, 2);
    grid->addWidget(words_, 2, 0, 1, 2);

    connect(&feed_, &LiveWeightFeed::changed, this, &LiveWeightView::refresh);
    refresh();
}

void LiveWeightView::refresh() {
    const LiveWeight& live = feed_.live();
    const std::string text = live.weightText();
    // The figure is shown bare, as on the indicator; the unit stands above it.
    QString shown = QString::fromStdString(text);
    // The four characters " Kg." are cut off because the unit label already shows them, so "12,340
    // Kg." appears as "12,340".
    if (shown.endsWith(" Kg.")) shown.chop(4);
    // Without a weight the figure shows dashes rather than an old value.
    figure_->setText(live.hasWeight() ? shown : QStringLiteral("-----"));
    const auto [bg, fg] = stateColours(live.state());
    const std::string_view words = liveStateWords(live.state());
    words_->setText(QString::fromLatin1(words.data(), static_cast<int>(words.size())));
    words_->setStyleSheet(QString("background: %1; color: %2;").arg(bg.name(), fg.name()));
    // The tooltip repeats the scale and the state in words, such as "SCALE 1: STABLE".
    setToolTip(QString::fromStdString(live.scaleCaption()) + ": " + words_->text());
}

}  // namespace scale
