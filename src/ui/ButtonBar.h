#pragma once
// A bar of picture buttons (34 by 34 pixels, raised), each with a tooltip and a message
// shown in the window's message bar while the pointer is over it; a new group starts
// after a visible gap.
#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace ui {

class ButtonBar : public QToolBar {
    Q_OBJECT
public:
    explicit ButtonBar(QWidget* parent = nullptr);
    static constexpr int kButtonSize = 34;

    // A button with the picture (or the tooltip's text when the picture is missing).
    QToolButton* addPictureButton(const QPixmap& picture, const QString& tooltip, const QString& message, bool newGroup,
                                  std::function<void()> onClick);
};

}  // namespace ui
