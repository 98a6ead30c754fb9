/*
 * Keeps the report's counters, sum arrays and page values as runtime variables. NumberVar handles
 * point straight at the variable slots. The names set are recorded so the destructor can reset
 * them to NIL. REPLINE looks nLine up by name at each call. pageGeometry turns paper, style and
 * settings into device units, which publishPage exposes.
 */
#include "reports/LayoutValues.h"

#include <algorithm>
#include <cmath>

#include "xbase/Numbers.h"
#include "xbase/Operators.h"

namespace reports {

using xbase::Value;

namespace {

// Takes a numeric setting as it is and reads a non-empty text as a number. Anything else, unset or
// blank, gives the fallback.
double settingNumber(const xbase::Runtime& rt, const char* name, double fallback) {
    const Value& v = rt.get(name);
    if (v.isNumber()) return v.num();
    if (v.isText() && !v.str().empty()) return xbase::textToNumber(v.str());
    return fallback;
}

}  // namespace

void NumberVar::set(double n) {
    // For example, 3.0 is stored as the integer 3. Values such as 2.5, or whole values of 1e15 or
    // more, go through makeDouble(n, 2).
    if (std::trunc(n) == n && std::fabs(n) < 1e15)
        *v_ = Value::integer(static_cast<std::int64_t>(n));
    else
        *v_ = xbase::makeDouble(n, 2);
}

PageGeometry pageGeometry(int dpiH, int dpiV, int paperWidth, int paperLength, double style, double leftMargin,
                          int maxLines, int feed) {
    PageGeometry g;
    g.dpiH = dpiH;
    g.dpiV = dpiV;
    // A style of 0 or less means landscape: the paper's width and length are swapped before
    // conversion.
    g.layout = style > 0 ? 1 : 2;
    g.paperWidth = g.layout == 1 ? paperWidth : paperLength;
    g.paperLength = g.layout == 1 ? paperLength : paperWidth;
    // Tenths of a millimetre divided by 254 gives inches. For example, a width of 2100 at 300 dpi
    // gives lround(8.268 * 300) = 2480.
    g.horz = static_cast<int>(std::lround(g.paperWidth / 254.0 * dpiH));
    g.vert = static_cast<int>(std::lround(g.paperLength / 254.0 * dpiV));
    g.maxL = maxLines;
    // A page of no lines at all divides by zero, which the system takes as 0.
    const int lines = maxLines + feed;
    // For example, 3508 units with 60 lines and a feed of 5 gives 3508 / 65 = 53 units per line.
    g.lSpace = lines > 0 ? g.vert / lines : 0;
    // For example, a leftMargin of 50 (half an inch) at 300 dpi gives an offset of 150 units.
    g.offset = static_cast<int>(std::lround(leftMargin / 100.0 * dpiH));
    return g;
}

int configuredPageLines(const xbase::Runtime& rt) { return static_cast<int>(settingNumber(rt, "CPAGEL", 60)); }
int configuredFeed(const xbase::Runtime& rt) { return static_cast<int>(settingNumber(rt, "CPLENGHT", 5)); }

LayoutValues::LayoutValues(xbase::Runtime& rt, Parts parts) : rt_(rt), parts_(parts) {
    registerRepline(rt);
    nLine = number("nLine");
    nPage = number("nPage");
    nPgNo = number("nPgNo");
    nItem = number("nItem");
    nSub = number("nSub");
    nSum = number("nSum");
    nMinLh = number("nMinLh");
    nMaxLh = number("nMaxLh");
    if (parts_.sums) {
        cSub_ = &array("cSub", kSumSlots);
        cSum_ = &array("cSum", kSumSlots);
        cTot_ = &array("cTot", kSumSlots);
    }
    if (parts_.names) {
        cDName_ = &array("cDName", kNameSlots);
        // The name slots are blanked only here, at construction.
        std::fill(cDName_->begin(), cDName_->end(), Value::text(""));
    }
    clearAll();
}

LayoutValues::~LayoutValues() {
    // Only the names recorded in defined_ go back to NIL; the arrays stay defined as variables.
    for (const char* name : defined_) rt_.set(name, Value());
}

NumberVar LayoutValues::number(const char* name) {
    defined_.push_back(name);
    return NumberVar(rt_.variables().define(name));
}

void LayoutValues::set(const char* name, Value v) {
    if (std::find(defined_.begin(), defined_.end(), name) == defined_.end()) defined_.push_back(name);
    rt_.set(name, std::move(v));
}

std::vector<Value>& LayoutValues::array(const char* name, std::size_t length) {
    // The arrays of an earlier run are used again, so runs do not pile up arrays.
    Value& v = rt_.variables().define(name);
    // An existing array of the wrong length is replaced by a fresh one, losing its values.
    if (!v.isArray() || v.length() != length) v = rt_.newArray(length);
    return v.elements();
}

void LayoutValues::clearAll() {
    for (NumberVar* n : {&nLine, &nPage, &nPgNo, &nItem, &nSub, &nSum}) n->set(0);
    resetRuleSpan();
    for (std::vector<Value>* a : {cSub_, cSum_, cTot_})
        if (a) std::fill(a->begin(), a->end(), Value::integer(0));
}

void LayoutValues::clearSub() {
    if (cSub_) std::fill(cSub_->begin(), cSub_->end(), Value::integer(0));
}

void LayoutValues::clearSum() {
    if (cSum_) std::fill(cSum_->begin(), cSum_->end(), Value::integer(0));
}

void LayoutValues::addToSums(std::size_t slot, const Value& v) {
    // Slot numbers outside 1..40, or a run without sums, are ignored. All three arrays get the
    // same addition, so a block's value also counts toward its group and the report total.
    if (!parts_.sums || slot < 1 || slot > kSumSlots) return;
    for (std::vector<Value>* a : {cSub_, cSum_, cTot_}) {
        Value& s = (*a)[slot - 1];
        s = xbase::opAdd(rt_, Value(s), Value(v));
    }
}

void LayoutValues::setName(std::size_t slot, Value v) {
    if (!parts_.names || slot < 1 || slot > kNameSlots) return;
    (*cDName_)[slot - 1] = std::move(v);
}

void LayoutValues::resetRuleSpan() {
    nMinLh.set(99999);
    nMaxLh.set(0);
}

void LayoutValues::publishPage(const PageGeometry& g) {
    set("oPrn", Value());  // the printer is no value expressions can use
    set("nVert", Value::integer(g.vert));
    set("nHorz", Value::integer(g.horz));
    set("nVGraph", Value::integer(g.dpiV));
    set("nHGraph", Value::integer(g.dpiH));
    set("nMaxL", Value::integer(g.maxL));
    set("nLSpace", Value::integer(g.lSpace));
    set("cOffSet", Value::integer(g.offset));
    set("cLayout", Value::integer(g.layout));
}

void registerRepline(xbase::Runtime& rt) {
    // Registered once per runtime; later runs find the function already present and add nothing.
    if (rt.functions().find("REPLINE")) return;
    rt.functions().add("REPLINE", [](xbase::Runtime& r, xbase::Args& a) {
        Value* line = r.variables().find("nLine");
        // REPLINE called while no run has nLine defined (absent or NIL) raises a missing-variable
        // error.
        if (!line || line->isNil()) throw xbase::noVariableError("NLINE");
        if (!a[0].isNumber()) return r.raise(xbase::argumentError(1081, "+", {*line, a[0]}));
        NumberVar(*line).add(a[0].num());
        return Value::text("");
    });
}

}  // namespace reports
