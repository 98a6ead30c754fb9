/*
 * Interprets the format's layout lines on a canvas. The constructor compiles each line's
 * expression once and measures the tallest text cell of the three report fonts. REPMAKE runs one
 * section: it first moves to a new page through onPageFull when the section would not fit, then
 * calls beforeSection, then runs the section's lines in file order with the data area selected.
 * The line counter nLine and the rule span nMinLh and nMaxLh live in the shared LayoutValues, so
 * LF and LH lines move the position that later sections and fits() read. startPage must come
 * before the first section of each page.
 */
#include "reports/Repmake.h"

#include <algorithm>
#include <cmath>

#include "store/WorkAreas.h"
#include "xbase/Error.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// The print factor of report fonts: the number CPRNFAC, at least 1.
double printFactor(const xbase::Runtime& rt) {
    const Value& v = rt.get("CPRNFAC");
    // A factor below 1 is raised to 1: 0.5, or text that reads as 0, gives 1.
    double f = v.isNumber() ? v.num() : xbase::textToNumber(v.textOrEmpty());
    return f >= 1 ? f : 1;
}

// As ALLTRIM: leading white space and trailing blanks removed.
std::string trimmedText(const std::string& s) {
    // Leading tabs, CRs and LFs are trimmed but trailing ones are not, so "\t AB \t" becomes "AB
    // \t".
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

ui::PrintStyle reportStyle(const xbase::Runtime& rt) {
    ui::PrintStyle s = ui::printStyle(rt, 1);
    const double factor = printFactor(rt);
    for (ports::Font& f : s.fonts) {
        // Sizes are rounded to the nearest unit: a width of 10 at factor 1.25 becomes 13.
        f.width = static_cast<int>(std::lround(f.width * factor));
        f.height = static_cast<int>(std::lround(f.height * factor));
    }
    return s;
}

struct Repmake::Compiled {
    LayoutLine line;
    std::optional<xbase::Expression> expr;  // E1, or E2 for LO; none when the line has none
};

Repmake::Repmake(core::Context& cx, ports::Canvas& canvas, LayoutValues& values, const std::vector<LayoutLine>& lines,
                 const PageGeometry& geometry, const ui::PrintStyle& style, int dataArea)
    : cx_(cx), canvas_(canvas), values_(values), geometry_(geometry), style_(style), dataArea_(dataArea) {
    lines_.reserve(lines.size());
    for (const LayoutLine& l : lines) {
        Compiled c{l, std::nullopt};
        const std::string* text = nullptr;
        switch (l.command) {
            case LayoutCommand::LF:
            case LayoutCommand::NF:
            case LayoutCommand::SM:
            // NH, LH, LV and LX carry no expression, so only these commands and LO get one
            // compiled.
            case LayoutCommand::NA: text = &l.e1; break;
            case LayoutCommand::LO: text = &l.e2; break;
            default: break;
        }
        // An empty expression prints nothing (LF still takes its line) and adds nothing.
        if (text && !xbase::trimBlanks(*text).empty()) c.expr.emplace(xbase::Expression::compile(cx.rt(), *text));
        lines_.push_back(std::move(c));
    }
    // The canvas is left on the last font, and say() sets a line's own font before each text.
    for (const ports::Font& f : style_.fonts) {
        canvas_.setFont(f);
        const ports::TextMetrics m = canvas_.textMetrics();
        textHeight_ = std::max(textHeight_, m.ascent + m.descent);
    }
}

Repmake::~Repmake() = default;

std::vector<std::string> Repmake::expressionTexts() const {
    std::vector<std::string> out;
    // Lines without a compiled expression contribute no text; the rest stay in file order.
    for (const Compiled& c : lines_)
        if (c.expr) out.push_back(c.expr->text());
    return out;
}

void Repmake::startPage() {
    values_.resetRuleSpan();
    values_.nLine.set(0);
    headLine_ = 0;
    // The first page is the job's own, so only later pages ask the canvas for a new one.
    if (pages_ > 0) canvas_.newPage();
    ++pages_;
    canvas_.setPaperSize(geometry_.paperWidth, geometry_.paperLength);
    open_ = true;
}

// The lowest a section draws: its last line's text cell or the rule along its bottom.
bool Repmake::fits(char letter) const {
    // Only LF and LH advance the line; NF, LO and the other commands draw on lines already
    // counted.
    int advance = 0;
    for (const Compiled& c : lines_)
        if (c.line.section == letter && (c.line.command == LayoutCommand::LF || c.line.command == LayoutCommand::LH))
            ++advance;
    const double last = values_.nLine.get() + advance;
    return last * geometry_.lSpace + std::max(geometry_.lSpace, textHeight_) <= bottom_;
}

void Repmake::REPMAKE(char letter) {
    // No check runs without a bottom or handler, or for H and F. A page whose line has not moved
    // past its H keeps the section even if it overflows.
    if (bottom_ > 0 && onPageFull && letter != 'H' && letter != 'F' && values_.nLine.get() > headLine_ && !fits(letter))
        onPageFull();
    if (beforeSection) beforeSection();
    {
        // The guard spans only the section's own lines; onPageFull and beforeSection run outside
        // it.
        store::SelectionGuard selected(cx_.areas(), dataArea_);
        for (const Compiled& c : lines_)
            if (c.line.section == letter) run(c);
    }
    // Recorded after H so the overflow test only applies once something below the header is
    // printed.
    if (letter == 'H') headLine_ = values_.nLine.get();
}

int Repmake::across(double inches) const {
    // Example: A = 1.50 at dpiH 300 gives 450, plus the left offset.
    return static_cast<int>(std::lround(inches * geometry_.dpiH)) + geometry_.offset;
}

int Repmake::lineBottom(double line) const { return static_cast<int>(std::lround((line + 1) * geometry_.lSpace)); }

std::string Repmake::textOf(const xbase::Expression* e) {
    if (!e) return {};
    Value v = e->eval();
    if (!v.isText()) {
        // canSubstitute is cleared, so the error cannot be answered with a substitute value.
        xbase::Error err = xbase::argumentError(2022, "ALLTRIM", {v});
        err.canSubstitute = false;
        throw err;
    }
    return trimmedText(v.str());
}

void Repmake::say(const Compiled& c, const std::string& text, int x, int y) {
    if (text.empty()) return;
    // font is 1 to 3 and picks the matching report font.
    canvas_.setFont(style_.fonts[static_cast<size_t>(c.line.font - 1)]);
    canvas_.setTextColor({});
    const ports::Align align = c.line.align == SayAlign::End      ? ports::Align::Right
                               : c.line.align == SayAlign::Centre ? ports::Align::Centre
                                                                  : ports::Align::Left;
    canvas_.text(x, y, text, align);
}

// A rule of no length draws nothing (as on the printers the formats were made for); an
// empty rule span, for one, makes LV lines of no length.
void Repmake::rule(ports::Point from, ports::Point to, int pen) {
    if (from == to) return;
    canvas_.line(from, to, style_.pens[static_cast<size_t>(pen - 1)]);
}

void Repmake::run(const Compiled& c) {
    const LayoutLine& l = c.line;
    const xbase::Expression* e = c.expr ? &*c.expr : nullptr;
    const double spacing = geometry_.lSpace;
    switch (l.command) {
        case LayoutCommand::LF: {
            std::string text = textOf(e);
            values_.nLine.add(1);
            say(c, text, across(l.a), static_cast<int>(std::lround(values_.nLine.get() * spacing)));
            return;
        }
        case LayoutCommand::NF: {
            std::string text = textOf(e);
            say(c, text, across(l.a), static_cast<int>(std::lround(values_.nLine.get() * spacing)));
            return;
        }
        case LayoutCommand::LO: {
            std::string text = textOf(e);
            // LO ignores the line counter: A is measured down from the top with the vertical
            // resolution.
            say(c, text, across(l.b), static_cast<int>(std::lround(l.a * geometry_.dpiV)));
            return;
        }
        case LayoutCommand::NH: values_.nMinLh.set(lineBottom(values_.nLine.get())); return;
        case LayoutCommand::LH: {
            values_.nLine.add(1);
            const int y = lineBottom(values_.nLine.get());
            rule({across(l.a), y}, {across(l.b), y}, l.pen);
            values_.nMinLh.set(std::min<double>(values_.nMinLh.get(), y));
            values_.nMaxLh.set(std::max<double>(values_.nMaxLh.get(), y));
            return;
        }
        case LayoutCommand::LV: {
            const int x = across(l.a);
            rule({x, static_cast<int>(values_.nMinLh.get())}, {x, static_cast<int>(values_.nMaxLh.get())}, l.pen);
            return;
        }
        case LayoutCommand::LX: {
            const int x = across(l.a);
            // B and C are hundredths, so a fractional line such as 2.50 yields a bottom between
            // rules.
            rule({x, lineBottom(l.b)}, {x, lineBottom(l.c)}, l.pen);
            return;
        }
        case LayoutCommand::SM: {
            // A slot outside 1..40 (or a report without sums) makes the line do nothing.
            if (!e || !values_.parts().sums || !(l.a >= 1 && l.a < LayoutValues::kSumSlots + 1)) return;
            // A fractional slot such as 40.5 passes the range test and is truncated to 40 here.
            values_.addToSums(static_cast<std::size_t>(l.a), e->eval());
            return;
        }
        case LayoutCommand::NA: {
            if (!e || !values_.parts().names || !(l.a >= 1 && l.a < LayoutValues::kNameSlots + 1)) return;
            values_.setName(static_cast<std::size_t>(l.a), e->eval());
            return;
        }
    }
}

}  // namespace reports
