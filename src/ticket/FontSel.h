#pragma once
// FONTSEL: the font assignment of slots 1 to 6 (report fonts 1-3, ticket fonts 1-3). The
// slot's font is offered in the font dialog with its height divided by the font ratio
// (NFONTRATIO, 1 to 2); a confirmed choice is stored with the height multiplied back by
// the ratio, as a character height (negative), the width made positive, the face as
// chosen. The heights are then checked (CHKFONT) and Font1..6, Width1..6, Height1..6 of
// [Font] are written to the configuration file (VARFILE), one key at a time.
#include <optional>
#include <string>

#include "core/Context.h"

namespace ticket {

struct FontChoice {
    std::string face;  // code page 874, as stored
    int height = 0;    // logical units; negative: character height
    int width = 0;
};

// The platform's font dialog: `offered` preselected; nullopt when the user cancels.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    virtual std::optional<FontChoice> choose(const FontChoice& offered) = 0;
};

// Returns true when the user confirmed a font. The menu has tested right 13 already.
// When the configuration file cannot be written the user is told ("  FONT ASSIGNMENT").
bool FONTSEL(core::Context& cx, int slot, FontDialog& dialog);

// What the dialog is offered for a slot, and what a choice stores (text of the height).
FontChoice offeredFont(const core::Context& cx, int slot);
std::string storedHeight(int chosenHeight, double ratio);

}  // namespace ticket
