#pragma once
// Fonts on the printed page. A font is stored as the other platform describes it: a face
// name, a width and a height in device units (a negative height the character height, a
// positive one the cell height, a width other than 0 the average character width). Here
// it becomes a QFont in pixels of the page: the cell height is turned into the
// character height with the face's own ascent and descent, and a width is met by
// stretching the face. Faces of the other platform that are not installed are replaced
// by a Thai face of similar style (EucrosiaUPC by Norasi, AngsanaUPC by Kinnari, ...);
// Thai glyphs come from the Thai fonts whatever the face. Hinting and kerning are off so
// that a text measures the same wherever it is drawn.
#include <QFont>
#include <utility>
#include <vector>

#include "ports/Canvas.h"
#include "ports/RecordingCanvas.h"

namespace ui {

// The installed face that stands for `face` on the page.
QString printFace(const std::string& face);

QFont printFont(const ports::Font& font);

// The page fonts made so far, so that switching between a ticket's few fonts costs
// nothing.
class PrintFontCache {
public:
    const QFont& get(const ports::Font& font);

private:
    std::vector<std::pair<ports::Font, QFont>> fonts_;
};

// Text widths and font metrics with the fonts of the page, for recording a page before
// it is drawn. Fonts are made once per distinct font.
class QtFontMeasure final : public ports::FontMeasure {
public:
    int width(const ports::Font& font, std::string_view text) override;
    ports::TextMetrics metrics(const ports::Font& font) override;

private:
    PrintFontCache fonts_;
};

}  // namespace ui
