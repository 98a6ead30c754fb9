#include "ticket/QtFontDialog.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "ui/Text.h"

namespace ticket {

std::optional<FontChoice> QtFontDialog::choose(const FontChoice& offered) {
    QFont f(ui::qtext(offered.face));
    if (offered.height) f.setPixelSize(std::abs(offered.height));
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, f, parent_, QStringLiteral("FONT ASSIGNMENT"));
    if (!ok) return std::nullopt;
    int px = chosen.pixelSize();
    if (px <= 0) {
        double dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96.0;
        px = static_cast<int>(std::lround(chosen.pointSizeF() * dpi / 72.0));
    }
    return FontChoice{ui::cp874(chosen.family()), -px, 0};
}

}  // namespace ticket
