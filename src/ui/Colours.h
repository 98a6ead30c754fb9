#pragma once
// Colours as the system writes them: one number, red in the low byte, then green, then
// blue (255 pure red, 16777215 white, 12566463 light grey), and the colour every record
// list gives a record's text (SELCOLOR: red for a record marked deleted, else black).
#include <QColor>

namespace ui {

constexpr int SELCOLOR(bool deleted) { return deleted ? 255 : 0; }

inline QColor colourOf(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

}  // namespace ui
