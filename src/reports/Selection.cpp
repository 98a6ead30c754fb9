/*
 * Keeps the report selection's defaults, checks, display and publication driven by one table,
 * kFields, which ties each value's name to its kind and to the Selection member that holds it.
 * defaultSelection fills the day and code ranges, the code ranges through endCode.
 * setSelectionValue normalizes dialog text by kind, and selectionValueText, publishSelection and
 * releaseSelection read the same table back. TransactionFilter is built once from a finished
 * Selection and tests WDATA records, and every range it checks goes through compareText.
 */
#include "reports/Selection.h"

#include <algorithm>
#include <cstring>

#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// The widths that code and truck values are limited to and padded to.
constexpr size_t kCodeWidth = 10;
constexpr size_t kTruckWidth = 20;

}  // namespace

// Reads CODE at the first or last record, then restores the position. A table that was at end of
// file goes back past its last record with goTo(recCount()+1), since the saved recno alone would
// not restore eof. An empty table reaches eof at once, so code stays empty and the result is all
// blanks.
std::string endCode(core::Context& cx, const char* alias, bool last, std::size_t width) {
    store::Table* t = cx.areas().table(cx.areas().areaOf(alias));
    if (!t) return std::string(width, ' ');
    const std::uint32_t rec = t->recno();
    const bool wasEof = t->eof();
    if (last)
        t->goBottom();
    else
        t->goTop();
    std::string code = t->eof() ? std::string() : t->get("CODE").textOrEmpty();
    if (wasEof)
        t->goTo(t->recCount() + 1);
    else
        t->goTo(rec);
    return xbase::padTo(code, width);
}

namespace {

enum class Kind { Eject, Number, Date, Time, Code, Truck };

// Each entry sets exactly one pointer: date only for the two Kind::Date entries, text for all
// others, so readers pick the member by which pointer is non-null.
struct Field {
    const char* name;
    Kind kind;
    std::string Selection::*text = nullptr;
    std::int32_t Selection::*date = nullptr;
};

const Field kFields[] = {
    {"cEject", Kind::Eject, &Selection::cEject},           {"cNumBeg", Kind::Number, &Selection::cNumBeg},
    {"cNumEnd", Kind::Number, &Selection::cNumEnd},        {"cTicBeg", Kind::Number, &Selection::cTicBeg},
    {"cTicEnd", Kind::Number, &Selection::cTicEnd},        {"dDayBeg", Kind::Date, nullptr, &Selection::dDayBeg},
    {"dDayEnd", Kind::Date, nullptr, &Selection::dDayEnd}, {"cTimBeg", Kind::Time, &Selection::cTimBeg},
    {"cTimEnd", Kind::Time, &Selection::cTimEnd},          {"cTypBeg", Kind::Code, &Selection::cTypBeg},
    {"cTypEnd", Kind::Code, &Selection::cTypEnd},          {"cComBeg", Kind::Code, &Selection::cComBeg},
    {"cComEnd", Kind::Code, &Selection::cComEnd},          {"cProBeg", Kind::Code, &Selection::cProBeg},
    {"cProEnd", Kind::Code, &Selection::cProEnd},          {"cTabBeg", Kind::Code, &Selection::cTabBeg},
    {"cTabEnd", Kind::Code, &Selection::cTabEnd},          {"cTruBeg", Kind::Truck, &Selection::cTruBeg},
    {"cTruEnd", Kind::Truck, &Selection::cTruEnd},
};

// Empty text counts as not digits, so a blank number field is rejected rather than padded to
// zeros.
bool allDigits(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return xbase::isDigit(c); });
}

// "hh:mm:ss" (or "hh:mm", taken as hh:mm:00; the digits alone, "hhmmss" or "hhmm", as
// an operator types them into the field); "" when it is neither.
std::string timeText(std::string_view t) {
    // Surrounding blanks are trimmed first; 0930 becomes 09:30 and then 09:30:00, and 093015
    // becomes 09:3015 and then 09:30:15.
    std::string s(xbase::trimBlanks(t));
    if ((s.size() == 6 || s.size() == 4) && allDigits(s)) {
        s.insert(2, ":");
        if (s.size() == 7) s.insert(5, ":");
    }
    if (s.size() == 5) s += ":00";
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return {};
    // Only the digit positions are checked, not hour or minute ranges, so the default end 24:00:00
    // is accepted.
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!xbase::isDigit(s[i])) return {};
    return s;
}

}  // namespace

Selection defaultSelection(core::Context& cx) {
    Selection s;
    s.dDayBeg = s.dDayEnd = cx.clock.now().jdn;
    s.cTypBeg = endCode(cx, "Cartype", false, kCodeWidth);
    s.cTypEnd = endCode(cx, "Cartype", true, kCodeWidth);
    s.cComBeg = endCode(cx, "Company", false, kCodeWidth);
    s.cComEnd = endCode(cx, "Company", true, kCodeWidth);
    s.cProBeg = endCode(cx, "Product", false, kCodeWidth);
    s.cProEnd = endCode(cx, "Product", true, kCodeWidth);
    s.cTabBeg = endCode(cx, "Subcon", false, kCodeWidth);
    s.cTabEnd = endCode(cx, "Subcon", true, kCodeWidth);
    return s;
}

std::string setSelectionValue(Selection& s, std::string_view name, std::string_view text,
                              const xbase::Settings& settings) {
    const Field* f = nullptr;
    for (const Field& k : kFields)
        if (xbase::equalsNoCase(k.name, name)) f = &k;
    if (!f) return "NO SELECTION VALUE " + std::string(name);
    const std::string what = std::string(f->name) + " ";
    switch (f->kind) {
        case Kind::Eject: {
            std::string v = xbase::upperAscii(xbase::trimBlanks(text));
            if (v != "Y" && v != "N") return what + "MUST BE Y OR N";
            s.*(f->text) = v;
            return {};
        }
        case Kind::Number: {
            std::string v(xbase::trimBlanks(text));
            // Up to 10 digits, then zero-padded on the left: 123 becomes 0000000123, so it
            // compares as text in number order against other 10-digit values.
            if (!allDigits(v) || v.size() > 10) return what + "MUST BE UP TO 10 DIGITS";
            s.*(f->text) = std::string(10 - v.size(), '0') + v;
            return {};
        }
        case Kind::Date: {
            std::int32_t d = xbase::ctod(xbase::trimBlanks(text), "dd/mm/yyyy", settings.epoch);
            // ctod gives 0 for text it cannot read, so a zero day number is taken as failure.
            if (d == 0) return what + "MUST BE A DATE dd/mm/yyyy";
            s.*(f->date) = d;
            return {};
        }
        case Kind::Time: {
            std::string v = timeText(text);
            if (v.empty()) return what + "MUST BE A TIME hh:mm:ss";
            s.*(f->text) = v;
            return {};
        }
        case Kind::Code:
        case Kind::Truck: {
            const size_t width = f->kind == Kind::Code ? kCodeWidth : kTruckWidth;
            // Only trailing blanks are cut, so leading blanks stay and count toward the width; the
            // result is padded to full width, as endCode pads its defaults.
            std::string v = xbase::upperAscii(xbase::trimTrailing(text));
            if (v.size() > width) return what + "IS LONGER THAN " + std::to_string(width) + " CHARACTERS";
            s.*(f->text) = xbase::padTo(v, width);
            return {};
        }
    }
    return {};
}

// The first entry whose name matches decides; an unknown name is not a date.
bool isSelectionDate(std::string_view name) {
    for (const Field& f : kFields)
        if (xbase::equalsNoCase(f.name, name)) return f.kind == Kind::Date;
    return false;
}

std::string selectionValueText(const Selection& s, std::string_view name) {
    if (xbase::equalsNoCase("cRepNam", name)) return s.cRepNam;
    for (const Field& f : kFields) {
        if (!xbase::equalsNoCase(f.name, name)) continue;
        return f.text ? s.*(f.text) : xbase::dtoc(s.*(f.date), "dd/mm/yyyy");
    }
    return {};
}

void publishSelection(xbase::Runtime& rt, const Selection& s) {
    rt.set("cRepNam", Value::text(s.cRepNam));
    for (const Field& f : kFields) {
        if (f.text)
            rt.set(f.name, Value::text(s.*(f.text)));
        else
            rt.set(f.name, Value::date(s.*(f.date)));
    }
}

void releaseSelection(xbase::Runtime& rt) {
    rt.set("cRepNam", Value());
    for (const Field& f : kFields) rt.set(f.name, Value());
}

// memcmp compares unsigned bytes. When the common part is equal, only a longer right side makes a
// smaller: compareText("AB","A") is 0 and compareText("A","AB") is -1. An empty right side
// therefore equals anything.
int compareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    if (int r = n ? std::memcmp(a.data(), b.data(), n) : 0) return r < 0 ? -1 : 1;
    return b.size() > a.size() ? -1 : 0;
}

TransactionFilter::TransactionFilter(const Selection& s, const store::Table& w)
    : stat_(w.fieldIndex("STAT")), dayout_(w.fieldIndex("DAYOUT")), tmout_(w.fieldIndex("TMOUT")) {
    // Each moment is the bound day's DTOS text (yyyymmdd) followed by the bound time hh:mm:ss, so
    // one text comparison orders by day and then by time.
    momentFrom_ = xbase::dtos(s.dDayBeg) + s.cTimBeg;
    momentTo_ = xbase::dtos(s.dDayEnd) + s.cTimEnd;
    number_ = {w.fieldIndex("TICKET1"), s.cNumBeg, s.cNumEnd};
    ticket_ = {w.fieldIndex("TICKET2"), s.cTicBeg, s.cTicEnd};
    codes_[0] = {w.fieldIndex("CARTYPE"), s.cTypBeg, s.cTypEnd};
    codes_[1] = {w.fieldIndex("COMPANY"), s.cComBeg, s.cComEnd};
    codes_[2] = {w.fieldIndex("PRODUCT"), s.cProBeg, s.cProEnd};
    codes_[3] = {w.fieldIndex("SUBCON"), s.cTabBeg, s.cTabEnd};
    codes_[4] = {w.fieldIndex("TRUCK"), s.cTruBeg, s.cTruEnd};
}

// Inclusive at both ends; by compareText's rule, a stored value that only extends a bound with
// more characters counts as equal to that bound.
bool TransactionFilter::within(store::Table& t, const Range& r) const {
    std::string_view v = t.raw(r.field);
    return compareText(v, r.from) >= 0 && compareText(v, r.to) <= 0;
}

bool TransactionFilter::selected(store::Table& w, const std::function<bool()>& condition) const {
    if (w.deleted()) return false;
    if (condition && !condition()) return false;
    if (w.raw(stat_) != "2") return false;
    if (!within(w, number_)) return false;
    // DAYOUT is stored as its DTOS text.
    char moment[16];
    std::string_view day = w.raw(dayout_), time = w.raw(tmout_);
    // The DAYOUT and TMOUT raw texts are joined into 16 bytes, enough for 8 DTOS digits plus
    // hh:mm:ss; any bytes beyond 16 are dropped.
    size_t n = 0;
    for (std::string_view part : {day, time})
        for (char ch : part)
            if (n < sizeof moment) moment[n++] = ch;
    std::string_view m(moment, n);
    if (compareText(m, momentFrom_) < 0 || compareText(m, momentTo_) > 0) return false;
    if (!within(w, ticket_)) return false;
    for (const Range& r : codes_)
        if (!within(w, r)) return false;
    return true;
}

}  // namespace reports
