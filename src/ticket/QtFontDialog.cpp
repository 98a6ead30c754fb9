#include "ticket/QtFontDialog.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "ui/PrintFont.h"
#include "ui/Text.h"

namespace ticket {

namespace {

double screenDpi() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

}  // namespace

std::optional<FontChoice> QtFontDialog::choose(const FontChoice& offered) {
    // The dialog shows the face that prints for the stored one (EucrosiaUPC is Norasi
    // here); kept unchanged, the stored name stays. It speaks points: the logical height
    // is taken as pixels of the screen.
    const QString face = ui::printFace(offered.face);
    QFont f(face);
    if (offered.height) f.setPointSizeF(std::abs(offered.height) * 72.0 / screenDpi());
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, f, parent_, QStringLiteral("FONT ASSIGNMENT"));
    if (!ok) return std::nullopt;
    int px = chosen.pixelSize();
    if (px <= 0) px = static_cast<int>(std::lround(chosen.pointSizeF() * screenDpi() / 72.0));
    std::string chosenFace = chosen.family() == face ? offered.face : ui::cp874(chosen.family());
    return FontChoice{chosenFace, -px, 0};
}

}  // namespace ticket
