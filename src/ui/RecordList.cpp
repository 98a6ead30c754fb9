/*
 * Keeps a window of rows around the current record of one work area. The constructor resolves each
 * column once, into a field index or a compiled expression. refresh() reads back from the current
 * record to the wanted line, then forward to fill the window, then back again when the end cut it
 * short, and leaves the table on the current record. Each move first steps the table within the
 * scope, sets wantPos_ and then refreshes. The scroll position comes from index key-position
 * estimates rather than from counting rows.
 */
#include "ui/RecordList.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "store/EstimatedPosition.h"
#include "store/WorkAreas.h"
#include "xbase/Expression.h"
#include "xbase/Runtime.h"
#include "xbase/Transform.h"

namespace ui {

// Either `field` is zero or more and the cell is read straight from the record, or `expr` holds
// the compiled source; `chars` is the width views base their default column width on.
struct RecordList::Source {
    int field = -1;                         // a field of the table, read directly
    std::optional<xbase::Expression> expr;  // anything else
    int chars = 0;
};

RecordList::RecordList(store::WorkAreas& areas, int area, xbase::Runtime& rt, std::vector<ListColumn> columns)
    : areas_(areas), area_(area), rt_(rt), columns_(std::move(columns)) {
    store::Table& t = table();
    for (const ListColumn& c : columns_) {
        auto s = std::make_unique<Source>();
        s->field = t.fieldIndex(c.source);
        if (s->field >= 0) {
            s->chars = t.fields()[static_cast<std::size_t>(s->field)].len;
        } else {
            s->expr = xbase::Expression::compile(rt_, c.source);
            // For an expression there is no field length, so the heading's byte length stands in.
            s->chars = static_cast<int>(c.heading.size());
        }
        sources_.push_back(std::move(s));
    }
}

RecordList::~RecordList() = default;

store::Table& RecordList::table() const {
    store::Table* t = areas_.table(area_);
    if (!t) return areas_.current();  // raises "no table" with the runtime's error
    return *t;
}

int RecordList::sourceChars(int column) const { return sources_.at(static_cast<std::size_t>(column))->chars; }

// At least one line, so that the clamp to rows_ - 1 in refresh() never gets an upper bound below
// zero.
void RecordList::setRows(int n) { rows_ = std::max(1, n); }

void RecordList::setScope(std::string prefix) { scope_ = std::move(prefix); }

void RecordList::setRowPos(int line) { wantPos_ = std::max(0, line); }

bool RecordList::pastEnd() const { return table().eof(); }

// --- moving within the scope ---------------------------------------------------------

bool RecordList::inScope() const {
    store::Table& t = table();
    if (t.eof()) return false;
    // With no index order the prefix cannot be applied, so every row that is not past the end
    // counts.
    if (scope_.empty() || t.order() == 0) return true;
    // Only the first scope_.size() bytes of the key are compared: with scope "1", a key "1ABC" is
    // in scope and "2ABC" is not.
    return t.currentKey(t.order()).compare(0, scope_.size(), scope_) == 0;
}

// One step; false (the table somewhere outside the scope or at its end) when there is
// no row that way.
bool RecordList::skipInScope(int direction) {
    store::Table& t = table();
    if (t.eof()) return false;
    t.skip(direction);
    // Stepping back from the first row sets bof; that is treated as no row that way.
    if (direction < 0 && t.bof()) return false;
    return inScope();
}

bool RecordList::goFirst() {
    store::Table& t = table();
    if (scope_.empty() || t.order() == 0)
        t.goTop();
    else
        t.seekKey(scope_);
    return !t.eof();
}

bool RecordList::goLast() {
    store::Table& t = table();
    if (scope_.empty() || t.order() == 0)
        t.goBottom();
    else
        t.seekKey(scope_, false, true);
    return !t.eof();
}

// --- reading rows --------------------------------------------------------------------

namespace {

// Text is kept as it is, and other values go through transform with an empty picture. Nil gives an
// empty cell. Trailing blanks are cut, and numbers also lose their leading blanks, so "   12.50 "
// becomes "12.50".
std::string cellText(const xbase::Value& v, const xbase::Settings& settings) {
    std::string s;
    if (v.isText())
        s = v.str();
    else if (!v.isNil())
        s = xbase::transform(v, "", settings);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // min() keeps npos from reaching erase when the string is empty.
    if (v.isNumber()) s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}

}  // namespace

void RecordList::readRow(ListRow& row) {
    store::Table& t = table();
    row.recno = t.recno();
    row.deleted = t.deleted();
    row.cells.resize(sources_.size());
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        Source& s = *sources_[i];
        if (s.field >= 0) {
            row.cells[i] = cellText(t.get(s.field), rt_.settings);
            continue;
        }
        // Expressions read the fields of the selected work area: select the list's.
        int previous = areas_.selected();
        areas_.select(area_);
        try {
            row.cells[i] = cellText(s.expr->eval(), rt_.settings);
        } catch (...) {
            // The previous selection is restored even when evaluation throws, so a failing
            // expression never leaves the list's area selected.
            areas_.select(previous);
            throw;
        }
        areas_.select(previous);
    }
}

void RecordList::refresh() {
    store::Table& t = table();
    visible_.clear();
    rowPos_ = -1;
    if (t.eof())
        goLast();
    else if (!inScope())
        goFirst();
    // Nothing is in scope, so the table goes past its last row; pastEnd() then holds, rowPos_
    // stays -1 and visible_ stays empty.
    if (t.eof() || !inScope()) {
        if (!t.eof()) t.goTo(t.recCount() + 1);
        if (changed) changed();
        return;
    }

    const std::uint32_t cur = t.recno();
    // With rows_ 10, a wanted line of 12 becomes 9.
    const int want = std::clamp(wantPos_, 0, rows_ - 1);
    ListRow current;
    readRow(current);
    std::vector<ListRow> above, below;
    bool startReached = false;
    // Walks back at most `want` rows; `above` holds them nearest first.
    for (int i = 0; i < want; ++i) {
        if (!skipInScope(-1)) {
            startReached = true;
            break;
        }
        readRow(above.emplace_back());
    }
    auto count = [&] { return static_cast<int>(above.size() + 1 + below.size()); };
    t.goTo(cur);
    while (count() < rows_) {
        if (!skipInScope(1)) break;
        readRow(below.emplace_back());
    }
    // Near the end, rows above fill the lines the end left empty.
    if (count() < rows_ && !startReached) {
        t.goTo(above.empty() ? cur : above.back().recno);
        while (count() < rows_) {
            if (!skipInScope(-1)) break;
            readRow(above.emplace_back());
        }
    }
    // The table ends on the current record, as refresh() promises.
    t.goTo(cur);

    visible_.reserve(static_cast<std::size_t>(count()));
    // `above` is reversed so that the first line shows the topmost row.
    for (auto it = above.rbegin(); it != above.rend(); ++it) visible_.push_back(std::move(*it));
    rowPos_ = static_cast<int>(above.size());
    // The next refresh keeps the current record on the line it takes now.
    wantPos_ = rowPos_;
    visible_.push_back(std::move(current));
    for (ListRow& r : below) visible_.push_back(std::move(r));
    if (changed) changed();
}

// --- the list's own moves ----------------------------------------------------------------

void RecordList::up() {
    store::Table& t = table();
    if (t.eof()) return refresh();
    std::uint32_t cur = t.recno();
    if (skipInScope(-1))
        wantPos_ = std::max(0, rowPos_ - 1);
    else
        t.goTo(cur);
    refresh();
}

void RecordList::down() {
    store::Table& t = table();
    if (t.eof()) return refresh();
    std::uint32_t cur = t.recno();
    if (skipInScope(1))
        wantPos_ = std::min(rows_ - 1, rowPos_ + 1);
    else
        t.goTo(cur);
    refresh();
}

void RecordList::pageDown() {
    store::Table& t = table();
    if (t.eof()) return refresh();
    std::uint32_t good = t.recno();
    for (int i = 0; i < rows_; ++i) {
        if (!skipInScope(1)) {
            t.goTo(good);
            wantPos_ = rows_ - 1;  // the last row on the last line
            break;
        }
        good = t.recno();
    }
    refresh();
}

void RecordList::pageUp() {
    store::Table& t = table();
    if (t.eof()) return refresh();
    std::uint32_t good = t.recno();
    for (int i = 0; i < rows_; ++i) {
        if (!skipInScope(-1)) {
            t.goTo(good);
            wantPos_ = 0;
            break;
        }
        good = t.recno();
    }
    refresh();
}

void RecordList::top() {
    // The result is not needed: refresh() handles an empty scope.
    goFirst();
    wantPos_ = 0;
    refresh();
}

void RecordList::bottom() {
    goLast();
    wantPos_ = rows_ - 1;
    refresh();
}

void RecordList::select(int line) {
    // Lines below the last row, and stale line numbers, are ignored.
    if (line < 0 || line >= static_cast<int>(visible_.size())) return;
    table().goTo(visible_[static_cast<std::size_t>(line)].recno);
    wantPos_ = line;
    refresh();
}

// --- the scroll bar --------------------------------------------------------------------

double RecordList::position() const {
    store::Table& t = table();
    if (t.eof()) return 1.0;
    // Example: a scope estimated from 0.2 to 0.6 of the index, with the key at 0.3, gives 0.25.
    // With no scope found, or an empty span, the result is 0.
    double first = store::prefixPosition(t, scope_, false);
    double last = store::prefixPosition(t, scope_, true);
    if (first < 0 || last <= first) return 0.0;
    return std::clamp((store::keyPosition(t) - first) / (last - first), 0.0, 1.0);
}

void RecordList::toPosition(double fraction) {
    // The negated test also sends NaN to the top, since every comparison with NaN is false.
    if (!(fraction > 0.0)) return top();
    if (fraction >= 1.0) return bottom();
    store::Table& t = table();
    double first = store::prefixPosition(t, scope_, false);
    double last = store::prefixPosition(t, scope_, true);
    if (first < 0) return top();
    // Example: 0.5 of a scope from 0.2 to 0.6 jumps to key position 0.4.
    store::goToKeyPosition(t, first + fraction * (last - first));
    if (!inScope()) {
        // The estimate fell just outside: the nearer end of the scope.
        if (fraction < 0.5)
            goFirst();
        else
            goLast();
    }
    refresh();
}

}  // namespace ui
