#include "ui/ScreenFont.h"

#include <cmath>
#include <cstdlib>

#include "ui/Text.h"

namespace ui {

int characterPixels(int logicalHeight) {
    if (logicalHeight < 0) return -logicalHeight;
    // A cell height holds the internal leading too: about a sixth of it.
    return static_cast<int>(std::lround(logicalHeight * 5.0 / 6.0));
}

QFont screenFont(const std::string& face, int /*width*/, int height, int minimumPixels) {
    QFont f(qtext(face));
    f.setStyleHint(QFont::SansSerif);
    int px = characterPixels(height);
    f.setPixelSize(px < minimumPixels ? minimumPixels : px);
    return f;
}

}  // namespace ui
