#pragma once
// A button of a list window (the weighing lists, the audit trail): its tooltip, and never
// a default button, since Enter belongs to the list and the window's text field.
#include <QPushButton>

namespace ui {

QPushButton* listButton(const QString& text, const QString& tip, QWidget* parent);

}  // namespace ui
