#include "ui/PrintStyle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "xbase/Numbers.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace ui {

namespace {

// A numeric setting held as text ("8", "-30", "0.5"); a number where one is held already.
double number(const xbase::Runtime& rt, const std::string& name) {
    const xbase::Value& v = rt.get(name);
    return v.isNumber() ? v.num() : xbase::textToNumber(v.isText() ? v.str() : std::string());
}

// A setting that is a whole number: the fraction dropped; nonsense (or NaN) in the file
// gives the default 0.
int whole(const xbase::Runtime& rt, const std::string& name) {
    const double d = number(rt, name);
    if (!(std::fabs(d) < 1e6)) return 0;
    return static_cast<int>(d);
}

// A size in the screen's logical units (96 to the inch) in the device units of `dpi`.
int deviceUnits(int size, int dpi) { return static_cast<int>(std::lround(static_cast<double>(size) * dpi / 96.0)); }

}  // namespace

PrintStyle printStyle(const xbase::Runtime& rt, int firstSlot) {
    PrintStyle s;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(firstSlot + i);
        ports::Font& f = s.fonts[static_cast<size_t>(i)];
        f.face = std::string(xbase::trimBlanks(rt.get("CFONT" + n).textOrEmpty()));
        f.width = std::abs(whole(rt, "CWIDTH" + n));
        f.height = whole(rt, "CHEIGHT" + n);
        s.pens[static_cast<size_t>(i)].width = std::max(0, whole(rt, "CPEN" + std::to_string(i + 1)));
    }
    return s;
}

void setUpColumnarPage(ReportLayout& layout, const xbase::Runtime& rt, const ports::Canvas& canvas) {
    PrintStyle style = printStyle(rt, 1);
    for (ports::Font& f : style.fonts) {
        f.width = deviceUnits(f.width, canvas.dpiX());
        f.height = deviceUnits(f.height, canvas.dpiY());
    }
    layout.fonts.heading = style.fonts[2];
    layout.fonts.group = style.fonts[1];
    layout.fonts.body = style.fonts[0];
    layout.rule = style.pens[0];
    layout.page.left = number(rt, "LMARGIN");
    layout.page.right = number(rt, "RMARGIN");
    layout.page.top = number(rt, "TMARGIN");
    layout.page.bottom = reportBottomMargin(rt);
}

double reportBottomMargin(const xbase::Runtime& rt) { return std::max(0.0, number(rt, "BMARGIN")); }

}  // namespace ui
