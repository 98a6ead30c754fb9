#pragma once
// The values a page-layout report gives its format's expressions, as working variables:
// the counters (nItem, nSub, nSum, nPage, nPgNo, nLine), the rule span (nMinLh, nMaxLh),
// the three sum arrays of 40 numbers (cSub per block, cSum per group, cTot for the
// report), the 10 name slots (cDName) and the page values (oPrn, nVert, nHorz, nVGraph,
// nHGraph, nMaxL, nLSpace, cOffSet, cLayout). Made for one run; the values go back to NIL
// when the run ends, the arrays stay defined for the next run to use again.
#include <cstddef>
#include <string_view>
#include <vector>

#include "xbase/Runtime.h"

namespace reports {

// A numeric working variable the report keeps up to date (expressions may read it, and
// REPLINE changes nLine).
class NumberVar {
public:
    NumberVar() = default;
    explicit NumberVar(xbase::Value& v) : v_(&v) {}
    double get() const { return v_->isNumber() ? v_->num() : 0; }
    // Whole numbers are kept as integers, as the runtime's counters print.
    void set(double n);
    void add(double n) { set(get() + n); }

private:
    xbase::Value* v_ = nullptr;
};

// The page as the page values describe it.
struct PageGeometry {
    int vert = 0, horz = 0;  // nVert, nHorz: the printable page in device units
    int dpiV = 0, dpiH = 0;  // nVGraph, nHGraph: device units per inch
    int maxL = 60;           // nMaxL: lines per page
    int lSpace = 0;          // nLSpace: the line spacing
    int offset = 0;          // cOffSet: the left offset in device units
    int layout = 1;          // cLayout: 1 portrait, 2 landscape
    // The paper as it is set on each page, turned for landscape (tenths of a millimetre).
    int paperWidth = 2100, paperLength = 2970;
};

// The geometry of a page on a device of `dpiH` x `dpiV`: the paper given upright
// (tenths of a millimetre), portrait when `style` is greater than 0; `leftMargin` in
// hundredths of an inch; `maxLines` from [Misc] PageL (CPAGEL) and `feed` from [Comm]
// Feed (CPLENGHT): the spacing is the page height over (lines + feed), rounded down.
PageGeometry pageGeometry(int dpiH, int dpiV, int paperWidth, int paperLength, double style, double leftMargin,
                          int maxLines, int feed);

// PageL and Feed as the settings hold them.
int configuredPageLines(const xbase::Runtime& rt);
int configuredFeed(const xbase::Runtime& rt);

class LayoutValues {
public:
    struct Parts {
        bool sums = true;   // cSub, cSum, cTot and the SM lines
        bool names = true;  // cDName and the NA lines
    };
    LayoutValues(xbase::Runtime& rt, Parts parts);
    ~LayoutValues();
    LayoutValues(const LayoutValues&) = delete;
    LayoutValues& operator=(const LayoutValues&) = delete;

    static constexpr std::size_t kSumSlots = 40;
    static constexpr std::size_t kNameSlots = 10;

    const Parts& parts() const { return parts_; }
    xbase::Runtime& rt() { return rt_; }

    NumberVar nLine, nPage, nPgNo, nItem, nSub, nSum, nMinLh, nMaxLh;

    // Every counter and sum to 0 (the name slots are kept).
    void clearAll();
    // The sum array of a block (cSub) or a group (cSum) to 0.
    void clearSub();
    void clearSum();
    // SM: adds `v` to slot `slot` (1..40) of the three arrays, with the runtime's "+".
    void addToSums(std::size_t slot, const xbase::Value& v);
    // NA and INPUT: name slot `slot` (1..10).
    void setName(std::size_t slot, xbase::Value v);
    // The rule span as a new page starts it: top 99999, bottom 0.
    void resetRuleSpan();

    void publishPage(const PageGeometry& g);
    // A value of the producer's own (cFCond, cRepName, nNet, ...), released with the rest.
    void set(const char* name, xbase::Value v);

private:
    std::vector<xbase::Value>& array(const char* name, std::size_t length);
    NumberVar number(const char* name);

    xbase::Runtime& rt_;
    Parts parts_;
    std::vector<const char*> defined_;  // released at the end
    std::vector<xbase::Value>*cSub_ = nullptr, *cSum_ = nullptr, *cTot_ = nullptr, *cDName_ = nullptr;
};

// REPLINE(n): advances nLine by n and gives an empty text, for use inside a printed
// expression. Registered on the runtime once; works on the working variable nLine.
void registerRepline(xbase::Runtime& rt);

}  // namespace reports
