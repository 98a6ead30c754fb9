#pragma once
// The fonts, pens and margins of printed pages as the settings give them, read afresh for
// every print job (the font dialog and the settings editor change them between jobs).
//
// Font slot n (1 to 6) is CFONTn with the sizes CWIDTHn and CHEIGHTn: slots 1 to 3 are
// report fonts 1 to 3, slots 4 to 6 ticket fonts 1 to 3. Sizes are whole numbers (a
// fraction is dropped, nonsense is 0) and a width is taken without its sign, as a printer
// font takes them. Pens 1 to 3 are solid black, CPEN1..CPEN3 device units wide (0 the
// thinnest line). The margins are LMARGIN, RMARGIN, TMARGIN and BMARGIN, in inches.
#include <array>

#include "ports/Canvas.h"
#include "ui/ColumnarReport.h"

namespace xbase {
class Runtime;
}

namespace ui {

struct PrintStyle {
    std::array<ports::Font, 3> fonts;
    std::array<ports::Pen, 3> pens;
};

// The fonts of slots `firstSlot` to `firstSlot` + 2 at their configured sizes, and pens 1
// to 3.
PrintStyle printStyle(const xbase::Runtime& rt, int firstSlot);

// The page of a columnar report (the weighing report's and the audit trail's): report
// fonts 3, 2 and 1 for the headings, the groups and the body, at their configured sizes,
// which are the screen's logical units (96 to the inch), made device units of `canvas`;
// pen 1 for the rules; the margins.
void setUpColumnarPage(ReportLayout& layout, const xbase::Runtime& rt, const ports::Canvas& canvas);

// The reports' bottom margin ([Page] Bottom), in inches.
double reportBottomMargin(const xbase::Runtime& rt);

}  // namespace ui
