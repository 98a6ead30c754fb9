#pragma once
// The live weight on screen: the figure large, as an indicator shows it, the scale it
// comes from, and the state in words on a coloured band (the words carry the state for a
// clerk who cannot tell the colours apart).
#include <QFrame>

#include "scale/LiveWeightFeed.h"

class QLabel;

namespace scale {

class LiveWeightView final : public QFrame {
    Q_OBJECT
public:
    // `figurePixels`: the height of the figure's digits.
    LiveWeightView(LiveWeightFeed& feed, int figurePixels, QWidget* parent = nullptr);

    QLabel* figure() const { return figure_; }
    QLabel* words() const { return words_; }
    QLabel* scaleCaption() const { return scale_; }

    // Background and text colours of a state's band.
    static std::pair<QColor, QColor> stateColours(LiveState s);

    void refresh();

private:
    LiveWeightFeed& feed_;
    QLabel* figure_ = nullptr;
    QLabel* words_ = nullptr;
    QLabel* scale_ = nullptr;
};

}  // namespace scale
