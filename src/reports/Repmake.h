#pragma once
// REPMAKE, the line interpreter of the page-layout reports: prints the layout lines of one
// section letter, in file order, on the report's page. Every expression of the format is
// compiled once, when the interpreter is made, and evaluated with the report's data table
// selected (its fields may be named bare or as alias->field).
//
// Lines are counted from the top of the page: line n has its top at n times the line
// spacing and its bottom edge at n + 1 times it. Positions are inches (the A, B and C of a
// line), converted with the page's units per inch, with the left offset added to every
// horizontal one. Texts are the expressions' values without leading and trailing blanks;
// a value that is not text is the runtime's argument error of ALLTRIM.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "ports/Canvas.h"
#include "reports/LayoutValues.h"
#include "reports/PageLayoutFormat.h"
#include "ui/PrintStyle.h"
#include "xbase/Expression.h"

namespace reports {

// The fonts and pens of a page-layout report: report fonts 1 to 3 ([Font] Font1..3 with
// Width1..3 and Height1..3, both sizes times the print factor CPRNFAC, at least 1) and
// pens 1 to 3, in device units (how the settings are read: ui/PrintStyle.h).
ui::PrintStyle reportStyle(const xbase::Runtime& rt);

class Repmake {
public:
    // `dataArea`: the work area selected while expressions are evaluated.
    Repmake(core::Context& cx, ports::Canvas& canvas, LayoutValues& values, const std::vector<LayoutLine>& lines,
            const PageGeometry& geometry, const ui::PrintStyle& style, int dataArea);
    ~Repmake();
    Repmake(const Repmake&) = delete;
    Repmake& operator=(const Repmake&) = delete;

    // Runs before each section is printed: the relations put the code tables on the
    // current record's codes.
    std::function<void()> beforeSection;

    // Prints every line of section `letter`. A section (other than H and F) that would
    // draw below the page's last usable unit goes to the next page: onPageFull ends this
    // page and starts the next before it is printed (not when the page holds nothing but
    // its H yet, so that a section taller than a page still moves on).
    void REPMAKE(char letter);

    // The lowest unit of the page a section may draw on (0: no limit), and what ends a
    // full page and starts the next.
    void setPageBottom(int bottom) { bottom_ = bottom; }
    std::function<void()> onPageFull;

    // The texts of every expression the format holds (to see which tables it reads).
    std::vector<std::string> expressionTexts() const;

    // The page: a new one starts with the rule span reset and the line at 0; the first
    // page is the print job's first page, every later one a new page of the canvas.
    void startPage();
    void closePage() { open_ = false; }
    bool pageOpen() const { return open_; }
    int pagesStarted() const { return pages_; }

private:
    struct Compiled;
    void run(const Compiled& c);
    std::string textOf(const xbase::Expression* e);
    void say(const Compiled& c, const std::string& text, int x, int y);
    void rule(ports::Point from, ports::Point to, int pen);
    int across(double inches) const;
    int lineBottom(double line) const;
    bool fits(char letter) const;

    core::Context& cx_;
    ports::Canvas& canvas_;
    LayoutValues& values_;
    PageGeometry geometry_;
    ui::PrintStyle style_;
    int dataArea_;
    std::vector<Compiled> lines_;
    bool open_ = false;
    int pages_ = 0;
    int bottom_ = 0;
    int textHeight_ = 0;   // the tallest text cell of the report's fonts
    double headLine_ = 0;  // the line the page's H section ended on
};

}  // namespace reports
