/*
 * Turns a font described in the other platform's terms (face, weight, width, height in device
 * units) into a QFont sized in page pixels, and caches each distinct font. printFace swaps a face
 * that is not installed for an installed substitute from the table. printFont converts a cell
 * height into a character height with the face's own metrics, then stretches the face to meet a
 * requested width. QtFontMeasure reads widths and ascent/descent through the cache.
 */
#include "ui/PrintFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <cstdlib>

#include "ui/Text.h"

namespace ui {

namespace {

// Thai faces of the other platform and the Thai face of this one closest in style.
struct Substitute {
    const char* face;
    const char* by;
};
constexpr Substitute kSubstitutes[] = {
    {"EucrosiaUPC", "Norasi"},  {"DilleniaUPC", "Norasi"},
    {"AngsanaUPC", "Kinnari"},  {"Angsana New", "Kinnari"},
    {"JasmineUPC", "Kinnari"},  {"KodchiangUPC", "Kinnari"},
    {"BrowalliaUPC", "Garuda"}, {"Browallia New", "Garuda"},
    {"IrisUPC", "Garuda"},      {"CordiaUPC", "Umpush"},
    {"Cordia New", "Umpush"},   {"FreesiaUPC", "Umpush"},
    {"LilyUPC", "Umpush"},      {"Tahoma", "Loma"},
    {"MS Sans Serif", "Loma"},  {"Microsoft Sans Serif", "Loma"},
};

// The cell height (ascent + descent) of a face per pixel of character height.
double cellPerEm(const QFont& f) {
    // Measuring at 1000 px keeps the ratio precise; a face that reports no ascent or descent
    // counts as 1.0, so its height is used unchanged.
    QFont probe(f);
    probe.setPixelSize(1000);
    QFontMetricsF m(probe);
    double cell = m.ascent() + m.descent();
    return cell > 0 ? cell / 1000.0 : 1.0;
}

}  // namespace

QString printFace(const std::string& face) {
    QString q = qtext(face).trimmed();
    // An empty name, or any installed family, is returned as it stands, even one listed in the
    // table.
    if (q.isEmpty() || QFontDatabase::hasFamily(q)) return q;
    // A name is only replaced when its substitute is installed; otherwise the name falls through
    // unchanged.
    for (const Substitute& s : kSubstitutes)
        if (q.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0 && QFontDatabase::hasFamily(s.by))
            return QString::fromLatin1(s.by);
    return q;
}

QFont printFont(const ports::Font& wanted) {
    QFont f(printFace(wanted.face));
    f.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // A weight of 0 or less means 400; anything else is kept within 100..900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(wanted.weight > 0 ? wanted.weight : 400, 100, 900)));
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    f.setStrikeOut(wanted.strikeOut);

    // Example: height 120 on a face whose cell is 1.2 of its em gives lround(120 / 1.2) = 100 px;
    // height -100 gives 100 px directly.
    int px;
    if (wanted.height < 0)
        px = -wanted.height;
    else if (wanted.height > 0)
        px = static_cast<int>(std::lround(wanted.height / cellPerEm(f)));
    else
        px = 0;
    f.setPixelSize(std::max(1, px ? px : 33));  // 0: a default of 12 points at 200 dpi

    // The stretch is measured after the pixel size is set, so it scales the face at its final
    // size: width 12 against a natural 10 gives 120.
    if (wanted.width > 0) {
        double natural = QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted.width / natural)), 1, 4000));
    }
    return f;
}

const QFont& PrintFontCache::get(const ports::Font& font) {
    for (const auto& [made, f] : fonts_)
        if (made == font) return f;
    // The search is linear, and once 64 fonts are held the whole list is emptied at once rather
    // than trimmed.
    if (fonts_.size() >= 64) fonts_.clear();  // a metafile with very many fonts
    fonts_.emplace_back(font, printFont(font));
    return fonts_.back().second;
}

int QtFontMeasure::width(const ports::Font& font, std::string_view text) {
    // The advance is fractional; it is rounded to whole device units.
    return static_cast<int>(std::lround(QFontMetricsF(fonts_.get(font)).horizontalAdvance(qtext(text))));
}

ports::TextMetrics QtFontMeasure::metrics(const ports::Font& font) {
    QFontMetricsF m(fonts_.get(font));
    return {static_cast<int>(std::lround(m.ascent())), static_cast<int>(std::lround(m.descent()))};
}

}  // namespace ui
