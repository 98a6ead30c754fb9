#pragma once
// Fonts given as the system stores them: a face name, a width and a height in the
// platform's logical units (a negative height asks for the character height, a positive
// one for the cell height, width 0 lets the platform choose). Face names of the other
// platform ("MS Sans Serif") fall back through fontconfig; Thai glyphs come from the
// Thai fonts whatever the face.
#include <QFont>
#include <string>

namespace ui {

// The character height in pixels a logical height asks for.
int characterPixels(int logicalHeight);

// A screen font; never smaller than `minimumPixels`, so that a height meant for the
// other platform's small bitmap fonts stays readable here.
QFont screenFont(const std::string& face, int width, int height, int minimumPixels = 12);

}  // namespace ui
