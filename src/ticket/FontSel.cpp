/*
 * Runs the font assignment for one of six slots. It offers the slot's stored face, width and
 * height (the height divided by the font ratio) to a FontDialog, and on confirmation stores the
 * choice back into the context's text variables. Then, whether or not the user confirmed, it runs
 * CHKFONT and writes all eighteen font settings to the configuration file named by VARFILE.
 */
#include "ticket/FontSel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/ConfigFile.h"
#include "core/FontCheck.h"
#include "ports/Profile.h"
#include "xbase/Numbers.h"

namespace ticket {

namespace {

double ratioOf(const core::Context& cx) {
    const xbase::Value& v = cx.rt().get("NFONTRATIO");
    // A number is used as it is. Text is converted, and any other kind of value converts an empty
    // string.
    double r = v.isNumber() ? v.num() : xbase::textToNumber(v.isText() ? v.str() : std::string());
    r = std::fabs(r);
    // As at start-up: held between 1 and 2.
    return std::max(1.0, std::min(2.0, std::isnan(r) ? 1.0 : r));
}

int numberOf(const core::Context& cx, const std::string& name) {
    double d = xbase::textToNumber(cx.text(name));
    // Written as a negated test so that NaN falls through to 0, along with magnitudes of a million
    // or more that could overflow int.
    if (!(std::fabs(d) < 1e6)) return 0;
    return static_cast<int>(d);
}

}  // namespace

FontChoice offeredFont(const core::Context& cx, int slot) {
    std::string n = std::to_string(slot);
    FontChoice f;
    f.face = cx.text("CFONT" + n);
    // The division is truncated toward zero. For example, CHEIGHT "-30" with a ratio of 1.5 offers
    // -20.
    f.height = static_cast<int>(std::trunc(numberOf(cx, "CHEIGHT" + n) / ratioOf(cx)));
    f.width = numberOf(cx, "CWIDTH" + n);
    return f;
}

std::string storedHeight(int chosenHeight, double ratio) {
    // Logical font heights are whole numbers: the product is rounded to one.
    long h = std::lround(std::fabs(chosenHeight * ratio));
    return std::to_string(-h);
}

bool FONTSEL(core::Context& cx, int slot, FontDialog& dialog) {
    TS_PROCEDURE(cx.procedures(), "FONTSEL");
    // Slots outside 1..6 return before the dialog, and before anything is checked or written.
    if (slot < 1 || slot > 6) return false;
    // Fonts are made afresh from the settings whenever a page is printed, so there is
    // nothing to remake here before the dialog.
    std::string n = std::to_string(slot);
    std::optional<FontChoice> chosen = dialog.choose(offeredFont(cx, slot));
    if (chosen) {
        cx.setText("CHEIGHT" + n, storedHeight(chosen->height, ratioOf(cx)));
        cx.setText("CWIDTH" + n, std::to_string(std::abs(chosen->width)));
        cx.setText("CFONT" + n, chosen->face);
    }
    core::CHKFONT(cx.rt());
    ports::Profile ini(cx.text("VARFILE"));
    std::vector<ports::Profile::Setting> fonts;
    // Builds 18 settings in the Font section, key by key: Font1..6 from CFONTn, then Width1..6,
    // then Height1..6. The variable is picked from the key's first letter.
    for (const char* key : {"Font", "Width", "Height"}) {
        const char* var = key[0] == 'F' ? "CFONT" : key[0] == 'W' ? "CWIDTH" : "CHEIGHT";
        for (int i = 1; i <= 6; ++i)
            fonts.push_back({"Font", key + std::to_string(i), cx.text(var + std::to_string(i))});
    }
    if (!ini.write(fonts))
        cx.ui.message("  FONT ASSIGNMENT", core::cannotWriteText(ini.path(), errno), ports::MsgKind::Info);
    return chosen.has_value();
}

}  // namespace ticket
