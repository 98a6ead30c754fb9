// The rows a record list shows around the current record: filling, the list's own moves,
// scopes, empty tables, cells from fields and expressions, and the scroll position.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ports/Clock.h"
#include "store/Schemas.h"
#include "store/WorkAreas.h"
#include "ui/RecordList.h"
#include "xbase/Runtime.h"

namespace {

using xbase::Value;

class RecordListTest : public ::testing::Test {
protected:
    std::string dir;
    ports::ManualClock clock;
    xbase::Runtime rt{&clock};
    store::WorkAreas areas;

    void SetUp() override {
        char tmpl[] = "/tmp/ts-list-XXXXXX";
        dir = ::mkdtemp(tmpl);
        rt.setFieldProvider(&areas);
        store::createTable(*store::findSchema("TruckDT"), dir + "/");
    }
    void TearDown() override {
        areas.closeAll();
        rt.setFieldProvider(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Opens TruckDT shared in area 2 with its codes, appended in the order given.
    store::Table& open(const std::vector<std::string>& codes) {
        areas.select(2);
        store::Table& t = areas.use(dir + "/TruckDT", store::OpenMode{true, false});
        t.addIndex(dir + "/TruckDT");
        int w = 1000;
        for (const std::string& c : codes) {
            EXPECT_TRUE(t.append());
            t.put("CODE", Value::text(c));
            t.put("NAME", Value::text("TRUCK " + c));
            t.put("WEIGHT", Value::integer(w++, 10));
            t.unlock();
        }
        t.goTop();
        return t;
    }
    static std::vector<std::string> numbered(const char* prefix, int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) {
            char b[24];
            std::snprintf(b, sizeof b, "%s%03d", prefix, i);
            v.push_back(b);
        }
        return v;
    }
    std::unique_ptr<ui::RecordList> list(int rows, std::vector<ui::ListColumn> cols = {{"  CODE", "CODE"}}) {
        auto w = std::make_unique<ui::RecordList>(areas, 2, rt, std::move(cols));
        w->setRows(rows);
        return w;
    }
    static std::vector<std::string> firstCells(const ui::RecordList& w) {
        std::vector<std::string> v;
        for (const auto& r : w.visible()) v.push_back(r.cells.at(0));
        return v;
    }
    static std::string current(const ui::RecordList& w) {
        return w.rowPos() < 0 ? "" : w.visible().at(static_cast<std::size_t>(w.rowPos())).cells.at(0);
    }
    std::string tableCode() { return areas.table(2)->get("CODE").str().substr(0, 4); }
};

TEST_F(RecordListTest, TheListsOwnMovesKeepTheWindowAroundTheCurrentRecord) {
    open(numbered("C", 100));
    auto w = list(10);
    w->refresh();
    EXPECT_EQ(firstCells(*w), std::vector<std::string>(numbered("C", 10)));
    EXPECT_EQ(w->rowPos(), 0);

    // Each step: the current row, the line it is on, the first line.
    struct Step {
        const char* name;
        void (ui::RecordList::*move)();
        const char* current;
        int line;
        const char* first;
    };
    const Step steps[] = {
        {"down", &ui::RecordList::down, "C001", 1, "C000"},
        {"down", &ui::RecordList::down, "C002", 2, "C000"},
        {"up", &ui::RecordList::up, "C001", 1, "C000"},
        {"up", &ui::RecordList::up, "C000", 0, "C000"},
        {"up at the top", &ui::RecordList::up, "C000", 0, "C000"},
        {"page down", &ui::RecordList::pageDown, "C010", 0, "C010"},
        {"page up", &ui::RecordList::pageUp, "C000", 0, "C000"},
        {"page up at the top", &ui::RecordList::pageUp, "C000", 0, "C000"},
        {"bottom", &ui::RecordList::bottom, "C099", 9, "C090"},
        {"down at the bottom", &ui::RecordList::down, "C099", 9, "C090"},
        {"up", &ui::RecordList::up, "C098", 8, "C090"},
        {"page down to the end", &ui::RecordList::pageDown, "C099", 9, "C090"},
        {"top", &ui::RecordList::top, "C000", 0, "C000"},
    };
    for (const Step& s : steps) {
        (w.get()->*s.move)();
        EXPECT_EQ(current(*w), s.current) << s.name;
        EXPECT_EQ(w->rowPos(), s.line) << s.name;
        ASSERT_EQ(w->visible().size(), 10u) << s.name;
        EXPECT_EQ(w->visible()[0].cells[0], s.first) << s.name;
        EXPECT_EQ(tableCode(), s.current) << s.name << ": the table stays on the highlighted row";
    }

    // A click makes a line current; an empty line or one past the rows does nothing.
    w->select(4);
    EXPECT_EQ(current(*w), "C004");
    EXPECT_EQ(tableCode(), "C004");
    w->select(10);
    w->select(-1);
    EXPECT_EQ(current(*w), "C004");
    // After a refresh the table steps on from the highlighted row.
    store::Table& t = *areas.table(2);
    t.skip(1);
    EXPECT_EQ(tableCode(), "C005");
}

TEST_F(RecordListTest, RefreshKeepsTheLineAndFillsTheWindowNearTheEnds) {
    store::Table& t = open(numbered("C", 30));
    auto w = list(10);
    // A seek keeps the highlighted line when the rows above allow it.
    w->setRowPos(5);
    ASSERT_TRUE(t.seek(Value::text("C020")));
    w->refresh();
    EXPECT_EQ(w->rowPos(), 5);
    EXPECT_EQ(w->visible().front().cells[0], "C015");
    // Near the start there are fewer rows above: the row goes up.
    ASSERT_TRUE(t.seek(Value::text("C002")));
    w->refresh();
    EXPECT_EQ(w->rowPos(), 2);
    EXPECT_EQ(w->visible().front().cells[0], "C000");
    // Near the end the rows above fill what the end leaves empty.
    w->setRowPos(0);
    ASSERT_TRUE(t.seek(Value::text("C027")));
    w->refresh();
    EXPECT_EQ(w->visible().size(), 10u);
    EXPECT_EQ(w->rowPos(), 7);
    EXPECT_EQ(current(*w), "C027");
    // Fewer rows than lines: all of them.
    auto tall = list(50);
    tall->refresh();
    EXPECT_EQ(tall->visible().size(), 30u);
    // Past the last row with rows in the table: the last row.
    t.goTo(t.recCount() + 1);
    w->refresh();
    EXPECT_EQ(current(*w), "C029");
    EXPECT_FALSE(w->pastEnd());
}

TEST_F(RecordListTest, AScopeLimitsTheRowsToAKeyPrefix) {
    std::vector<std::string> codes = numbered("A", 5);
    for (auto& c : numbered("B", 25)) codes.push_back(c);
    for (auto& c : numbered("C", 5)) codes.push_back(c);
    store::Table& t = open(codes);
    auto w = list(10);
    w->setScope("B");
    w->refresh();  // the table was on A000, outside the scope
    EXPECT_EQ(current(*w), "B000");
    w->up();
    EXPECT_EQ(current(*w), "B000");
    w->bottom();
    EXPECT_EQ(current(*w), "B024");
    EXPECT_EQ(w->visible().front().cells[0], "B015");
    w->down();
    EXPECT_EQ(current(*w), "B024");
    w->top();
    w->pageDown();
    w->pageDown();
    w->pageDown();
    EXPECT_EQ(current(*w), "B024");
    for (const auto& r : w->visible()) EXPECT_EQ(r.cells[0][0], 'B');
    EXPECT_DOUBLE_EQ(w->position(), 1.0);
    w->top();
    EXPECT_DOUBLE_EQ(w->position(), 0.0);

    // A scope nothing begins with: no rows, past the end.
    w->setScope("Z");
    w->refresh();
    EXPECT_TRUE(w->visible().empty());
    EXPECT_EQ(w->rowPos(), -1);
    EXPECT_TRUE(w->pastEnd());
    w->down();
    w->bottom();
    EXPECT_TRUE(w->visible().empty());
    (void)t;
}

TEST_F(RecordListTest, AnEmptyTableHasNoRowsAndNothingMoves) {
    open({});
    auto w = list(10);
    w->refresh();
    EXPECT_TRUE(w->visible().empty());
    EXPECT_EQ(w->rowPos(), -1);
    EXPECT_TRUE(w->pastEnd());
    for (auto move : {&ui::RecordList::up, &ui::RecordList::down, &ui::RecordList::pageUp, &ui::RecordList::pageDown,
                      &ui::RecordList::top, &ui::RecordList::bottom}) {
        (w.get()->*move)();
        EXPECT_TRUE(w->visible().empty());
    }
    w->select(0);
    w->toPosition(0.5);
    EXPECT_TRUE(w->pastEnd());
    EXPECT_DOUBLE_EQ(w->position(), 1.0);
}

TEST_F(RecordListTest, CellsComeFromFieldsAndExpressionsWithTheDeletedMark) {
    store::Table& t = open({"70-1234", "81-5678"});
    ASSERT_TRUE(t.seek(Value::text("81-5678")));
    ASSERT_TRUE(t.lockCurrent());
    t.deleteRecord();
    t.unlock();
    // Another area selected: expressions still read the list's table, and the selection
    // is left as it was.
    store::createTable(*store::findSchema("Company"), dir + "/");
    areas.select(5);
    areas.use(dir + "/Company", store::OpenMode{true, false});
    auto w = list(5, {{"  TRUCK No.", "CODE", 120},
                      {"WEIGHT  ", "WEIGHT", 80, ui::Align::Right},
                      {"LABEL", "TRIM(CODE)+'/'+LOWER(LEFT(NAME,5))"},
                      {"DAY", "LDATE"}});
    EXPECT_EQ(w->sourceChars(0), 20);
    EXPECT_EQ(w->sourceChars(2), 5);  // an expression: its heading's length
    t.goTop();
    w->refresh();
    EXPECT_EQ(areas.selected(), 5);
    ASSERT_EQ(w->visible().size(), 2u);
    const ui::ListRow& a = w->visible()[0];
    const ui::ListRow& b = w->visible()[1];
    EXPECT_EQ(a.cells, (std::vector<std::string>{"70-1234", "1000", "70-1234/truck", "  /  /"}));
    EXPECT_FALSE(a.deleted);
    EXPECT_EQ(b.cells[0], "81-5678");
    EXPECT_EQ(b.cells[1], "1001");
    EXPECT_TRUE(b.deleted);
    // A source that does not compile is refused when the list is made.
    EXPECT_THROW(list(5, {{"BAD", "CODE +* 2"}}), xbase::Error);
}

TEST_F(RecordListTest, TheScrollPositionFollowsTheRowAndJumps) {
    open(numbered("C", 900));
    auto w = list(10);
    w->top();
    EXPECT_DOUBLE_EQ(w->position(), 0.0);
    w->bottom();
    EXPECT_DOUBLE_EQ(w->position(), 1.0);
    w->toPosition(0.5);
    int n = std::stoi(current(*w).substr(1));
    EXPECT_NEAR(n / 899.0, 0.5, 0.05);
    EXPECT_NEAR(w->position(), 0.5, 0.05);
    EXPECT_EQ(w->visible().size(), 10u);
    w->toPosition(0.0);
    EXPECT_EQ(current(*w), "C000");
    w->toPosition(1.0);
    EXPECT_EQ(current(*w), "C899");
}

}  // namespace
