/*
 * Makes a parented push button with a tooltip; neither default nor auto-default, Enter never
 * presses it.
 */
#include "ui/ListButton.h"

namespace ui {

QPushButton* listButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace ui
