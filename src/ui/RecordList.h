#pragma once
// What a record list shows, without its widgets: a window of rows around the current
// record of one work area, in the area's index order, filled by stepping back and forth
// from the current record. Opening and moving never read the whole table or count its
// rows, so a list over a million records opens and scrolls as fast as one over ten; the
// scroll position is an estimate from the current key's place in the index tree.
//
// The current record of the work area is the list's highlighted row: screens move the
// table (seek, skip, go top) and call refresh(); the list's own moves (keys, wheel,
// clicks, the scroll bar) move the table too. A refresh keeps the highlighted row on the
// line it was on when it can, and leaves the table on that record.
//
// An optional scope limits the rows to the keys that begin with a prefix (the weighing
// list of trucks in process: status "1").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace store {
class Table;
class WorkAreas;
}  // namespace store
namespace xbase {
class Runtime;
}

namespace ui {

enum class Align { Left, Right, Center };

struct ListColumn {
    std::string heading;  // code page 874, shown as it is (leading blanks included)
    std::string source;   // a field of the table, or an expression evaluated on the row
    int width = 0;        // pixels; 0: the view's default for the field
    Align align = Align::Left;
};

struct ListRow {
    std::uint32_t recno = 0;
    bool deleted = false;
    std::vector<std::string> cells;  // code page 874, one per column, trailing blanks cut
};

class RecordList {
public:
    // A list over the table open in work area `area`. Field sources are read directly;
    // any other source is compiled as an expression now (xbase::Error when it does not
    // compile). The runtime must outlive the window.
    RecordList(store::WorkAreas& areas, int area, xbase::Runtime& rt, std::vector<ListColumn> columns);
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    const std::vector<ListColumn>& columns() const { return columns_; }
    // The width in characters of a column's field (its heading's length for expressions),
    // from which views take a default pixel width.
    int sourceChars(int column) const;
    int area() const { return area_; }
    store::Table& table() const;

    // How many lines the list has room for (at least 1).
    void setRows(int n);
    int rows() const { return rows_; }
    // Only rows whose key in the current order begins with `prefix` ("" for all rows).
    void setScope(std::string prefix);
    const std::string& scope() const { return scope_; }

    // The rows on the lines, first line first, and the line of the current record (-1
    // when the table is past its last row: an empty table or scope).
    const std::vector<ListRow>& visible() const { return visible_; }
    int rowPos() const { return rowPos_; }
    // The line the current record should take at the next refresh (0-based, clamped).
    void setRowPos(int line);

    // Reads the rows again around the table's current record. A table past its last row
    // goes to the last row of the scope; a record outside the scope to its first row.
    void refresh();

    // Moves of the list itself; each refreshes.
    void up();
    void down();
    void pageUp();
    void pageDown();
    void top();
    void bottom();
    // The row on line `line` becomes current (a click); nothing when the line is empty.
    void select(int line);
    // The scroll bar: the current record's place in the scope, 0 (first row) to 1 (last),
    // and the jump to a place.
    double position() const;
    void toPosition(double fraction);

    // True when the table is past its last row (no current record).
    bool pastEnd() const;

    // Called after every refresh (the view redraws).
    std::function<void()> changed;

private:
    struct Source;
    bool inScope() const;
    bool skipInScope(int direction);
    bool goFirst();
    bool goLast();
    void readRow(ListRow& row);

    store::WorkAreas& areas_;
    int area_;
    xbase::Runtime& rt_;
    std::vector<ListColumn> columns_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::string scope_;
    int rows_ = 10;
    int rowPos_ = -1;
    int wantPos_ = 0;
    std::vector<ListRow> visible_;
};

}  // namespace ui
