// The columnar report's pages on the recording canvas (fixed-pitch measure, 200 dots per
// inch): where titles, headings, rows and totals stand, in which fonts, the rules and the
// grid, page breaks with the running totals, the paper turned or the fonts made smaller
// for wide columns, cut texts, and the lines given for copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "SteppedRows.h"
#include "ports/RecordingCanvas.h"
#include "ui/ColumnarReport.h"
#include "xbase/Settings.h"

namespace reportstest {
namespace {

using ports::CanvasOp;
using xbase::Value;

// Rows given as a list: group key, group heading, cells.
struct ListRows final : SteppedRows {
    struct Row {
        std::string key;
        std::vector<Value> cells;
    };
    std::vector<Row> rows;
    bool eject = false;
    bool next() override { return step(rows.size()); }
    std::string groupKey() override { return rows[at].key; }
    void startGroup(std::uint64_t number, ui::GroupStart& g) override {
        g.blankLine = true;
        g.newPage = eject && number > 0;
        g.heading = "GROUP " + rows[at].key;
        g.label = "LABEL " + rows[at].key;
    }
    void cells(std::vector<Value>& out) override { out = rows[at].cells; }
};

class ColumnarLayoutTest : public ::testing::Test {
protected:
    ports::RecordingCanvas canvas{200, 200};
    xbase::Settings settings;
    ui::ReportLayout layout;
    std::vector<ui::ReportColumn> columns;
    ListRows rows;
    std::vector<std::string> lines;  // the lines given for copies

    ColumnarLayoutTest() {
        layout.titleLines = {"OWNER", "REPORT NAME", "HEAD ONE", "HEAD TWO"};
        layout.headerLines = {"DATE 05/03/2024", "TIME 10:11:12"};
        layout.fonts.heading = ports::Font{"Heading", 0, -30};
        layout.fonts.group = ports::Font{"Group", 0, -24};
        layout.fonts.body = ports::Font{"Body", 0, -20};
        layout.rule.width = 1;
        columns = {{"TICKET", 10, ui::ColumnKind::Plain, ""},
                   {"NAME", 12, ui::ColumnKind::Plain, ""},
                   {"NET", 8, ui::ColumnKind::Totalled, "999,999"}};
    }

    void addRows(const std::string& key, int n, int first = 1) {
        for (int i = first; i < first + n; ++i) {
            char t[16];
            std::snprintf(t, sizeof t, "%010d", i);
            rows.rows.push_back({key, {Value::text(t), Value::text("NAME " + std::to_string(i)), Value::integer(i)}});
        }
    }

    bool print(bool pages = true) {
        std::unique_ptr<ui::ColumnarReport> made =
            pages ? std::make_unique<ui::ColumnarReport>(canvas, columns, layout, settings)
                  : std::make_unique<ui::ColumnarReport>(columns, layout, settings);
        ui::ColumnarReport& report = *made;
        report.onLine = [this](const ui::ReportLine& l) {
            std::string s = l.kind == ui::ReportLine::Kind::Detail  ? "detail"
                            : l.kind == ui::ReportLine::Kind::Group ? "group"
                                                                    : "total";
            if (l.cells) s += " " + (*l.cells)[0].str();
            if (!l.label.empty()) s += " " + std::string(l.label);
            if (l.totals && l.totals->size() > 2) s += " " + std::to_string(static_cast<long long>((*l.totals)[2]));
            if (!l.groups.empty()) s += " [" + l.groups[0] + "]";
            lines.push_back(s);
        };
        return pages ? report.print(rows) : report.copy(rows);
    }

    std::vector<const CanvasOp*> textsOn(size_t page) const {
        std::vector<const CanvasOp*> out;
        for (const auto& op : canvas.pages.at(page).ops)
            if (op.kind == CanvasOp::Kind::Text) out.push_back(&op);
        return out;
    }
    const CanvasOp* find(size_t page, const std::string& text) const {
        for (const CanvasOp* op : textsOn(page))
            if (op->bytes == text) return op;
        return nullptr;
    }
    std::vector<const CanvasOp*> linesOn(size_t page) const {
        std::vector<const CanvasOp*> out;
        for (const auto& op : canvas.pages.at(page).ops)
            if (op.kind == CanvasOp::Kind::Line) out.push_back(&op);
        return out;
    }
};

TEST_F(ColumnarLayoutTest, PlacesTitlesHeadingsRowsAndTotals) {
    addRows("A", 2);
    ASSERT_TRUE(print());
    ASSERT_EQ(canvas.pages.size(), 1u);
    // A4 upright at 200 dpi is 1654 x 2339 dots; the margins are 40 dots left and right.
    EXPECT_EQ(canvas.pages[0].widthTenthsMm, 2100);
    EXPECT_EQ(canvas.pages[0].lengthTenthsMm, 2970);
    struct Where {
        const char* text;
        int x;
        ports::Align align;
        const char* face;
        int weight;
    };
    // Columns: a character is 10 dots (half the body font's height), the blank between
    // columns 4 characters, so TICKET starts at 40 + 20, NAME at 60 + 100 + 40, NET ends
    // at 200 + 120 + 40 + 80.
    const Where where[] = {
        {"OWNER", 827, ports::Align::Centre, "Heading", 700},
        {"REPORT NAME", 827, ports::Align::Centre, "Heading", 700},
        {"HEAD ONE", 827, ports::Align::Centre, "Heading", 400},
        {"DATE 05/03/2024", 40, ports::Align::Left, "Heading", 400},
        {"TICKET", 60, ports::Align::Left, "Heading", 400},
        {"NAME", 200, ports::Align::Left, "Heading", 400},
        {"NET", 440, ports::Align::Right, "Heading", 400},
        {"GROUP A", 60, ports::Align::Left, "Group", 400},
        {"0000000001", 60, ports::Align::Left, "Body", 400},
        {"NAME 2", 200, ports::Align::Left, "Body", 400},
        {"Subtotal  2 RECORDS", 60, ports::Align::Left, "Group", 400},
        {"3", 440, ports::Align::Right, "Body", 700},
        {"GRAND TOTAL  2 RECORDS", 60, ports::Align::Left, "Group", 400},
        {"PAGE 1", 40, ports::Align::Left, "Heading", 400},
    };
    for (const Where& w : where) {
        const CanvasOp* op = find(0, w.text);
        ASSERT_NE(op, nullptr) << w.text;
        EXPECT_EQ(op->x, w.x) << w.text;
        EXPECT_EQ(op->align, w.align) << w.text;
        EXPECT_EQ(op->font.face, w.face) << w.text;
        EXPECT_EQ(op->font.weight, w.weight) << w.text;
    }
    // Rows go down by 1.3 body heights; the footer stands at the foot of the page.
    EXPECT_EQ(find(0, "0000000002")->y - find(0, "0000000001")->y, 26);
    EXPECT_GT(find(0, "PAGE 1")->y, 2339 - 200 - 60);
    // The rules above and below the headings run across the table: 40 .. 460.
    int across = 0;
    for (const CanvasOp* l : linesOn(0))
        if (l->y == l->y2 && l->x == 40 && l->x2 == 460) ++across;
    EXPECT_GE(across, 4) << "above and below the headings, above the grand total, under the table";
    EXPECT_EQ(lines, (std::vector<std::string>{"detail 0000000001 [GROUP A]", "detail 0000000002 [GROUP A]",
                                               "group Subtotal  2 RECORDS 3 [GROUP A]", "total GRAND TOTAL 3"}));
}

TEST_F(ColumnarLayoutTest, EveryPageEndsWithTheRunningTotalsAndTheLastWithTheGrandTotal) {
    addRows("A", 150);
    ASSERT_TRUE(print());
    const size_t pages = canvas.pages.size();
    ASSERT_GE(pages, 3u);
    long long sum = 0;
    int printed = 0;
    for (size_t p = 0; p < pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        std::vector<const CanvasOp*> t = textsOn(p);
        EXPECT_EQ(t.front()->bytes, "OWNER") << "every page starts with the titles";
        EXPECT_EQ(t.back()->bytes, "PAGE " + std::to_string(p + 1));
        for (const CanvasOp* op : t)
            if (op->bytes.size() == 10 && op->bytes[0] == '0') {
                sum += std::stoll(op->bytes);
                ++printed;
            }
        // Before the page number: the totals, bold, in the NET column.
        const CanvasOp* total = t[t.size() - 2];
        EXPECT_EQ(total->font.weight, 700);
        EXPECT_EQ(total->x, 440);
        std::string digits;
        for (char ch : total->bytes)
            if (ch != ',') digits += ch;
        EXPECT_EQ(std::stoll(digits), sum) << "the running total of the rows printed so far";
        const bool labelled = find(p, "GRAND TOTAL  150 RECORDS") != nullptr;
        EXPECT_EQ(labelled, p + 1 == pages);
        // Nothing below the bottom margin but the page number.
        for (const CanvasOp* op : t) {
            if (op != t.back()) {
                EXPECT_LT(op->y, 2339 - 200) << op->bytes;
            }
        }
    }
    EXPECT_EQ(printed, 150);
    EXPECT_EQ(sum, 150 * 151 / 2);
}

TEST_F(ColumnarLayoutTest, GroupsKeepTheirLastRowWithTheFooterAndNameThemselvesOnNewPages) {
    addRows("A", 100);
    addRows("B", 60, 101);
    ASSERT_TRUE(print());
    ASSERT_GE(canvas.pages.size(), 2u);
    // A group going on over the break repeats its heading.
    EXPECT_NE(find(1, "GROUP A (CONTINUED)"), nullptr);
    for (size_t p = 0; p < canvas.pages.size(); ++p) {
        std::vector<const CanvasOp*> t = textsOn(p);
        // No page starts its rows with a footer: the group's last row comes along.
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i]->bytes.rfind("Subtotal", 0) == 0) {
                EXPECT_EQ(t[i - 1]->font.face, "Body") << "page " << p + 1;
            }
        }
    }
    // The grid is broken where a group heading runs across the columns.
    const CanvasOp* heading = nullptr;
    size_t page = 0;
    for (; page < canvas.pages.size() && !heading; ++page) heading = find(page, "GROUP B");
    ASSERT_NE(heading, nullptr);
    --page;
    for (const CanvasOp* l : linesOn(page)) {
        if (l->x == l->x2 && l->x > 40 && l->x < 460) {  // a line between two columns
            EXPECT_FALSE(l->y < heading->y + 10 && l->y2 > heading->y + 10) << "crosses the heading at x " << l->x;
        }
    }
}

TEST_F(ColumnarLayoutTest, EjectGivesEveryGroupAfterTheFirstItsOwnPage) {
    addRows("A", 3);
    addRows("B", 3, 4);
    addRows("C", 3, 7);
    rows.eject = true;
    ASSERT_TRUE(print());
    ASSERT_EQ(canvas.pages.size(), 3u);
    EXPECT_NE(find(0, "GROUP A"), nullptr);
    EXPECT_NE(find(1, "GROUP B"), nullptr);
    EXPECT_NE(find(2, "GROUP C"), nullptr);
    EXPECT_EQ(find(1, "GROUP A (CONTINUED)"), nullptr);
}

TEST_F(ColumnarLayoutTest, SummaryPrintsALineAGroupWithItsLabelOrTheLabelAbove) {
    layout.summary = true;
    addRows("A", 3);
    addRows("B", 2, 4);
    ASSERT_TRUE(print());
    const CanvasOp* a = find(0, "LABEL A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->font.face, "Group");
    const CanvasOp* total = find(0, "6");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->y, a->y) << "label and total on one line";
    EXPECT_EQ(total->font.weight, 400) << "a summary line is not a footer";
    EXPECT_EQ(find(0, "0000000001"), nullptr) << "no rows";
    EXPECT_EQ(find(0, "GROUP A"), nullptr) << "no headings";
    EXPECT_EQ(lines, (std::vector<std::string>{"group LABEL A 6 [LABEL A]", "group LABEL B 9 [LABEL B]",
                                               "total GRAND TOTAL 15"}));

    // With the total in column 1 the label stands on a line of its own above it.
    std::swap(columns[0], columns[2]);
    for (auto& r : rows.rows) std::swap(r.cells[0], r.cells[2]);
    canvas.pages.assign(1, {});
    lines.clear();
    rows.at = 0;
    rows.started = false;
    ASSERT_TRUE(print());
    a = find(0, "LABEL A");
    total = find(0, "6");
    ASSERT_TRUE(a && total);
    EXPECT_GT(total->y, a->y);
}

// A table narrower than its labels (one totalled column): the footer and the grand total
// stand whole inside the table, which widens to hold them.
TEST_F(ColumnarLayoutTest, ANarrowTableHoldsItsLabelsWhole) {
    columns = {{"NET", 6, ui::ColumnKind::Totalled, "999,999"}};
    for (int i = 0; i < 10; ++i) rows.rows.push_back({"A", {Value::integer(i)}});
    ASSERT_TRUE(print());
    int right = 0;
    for (const CanvasOp* l : linesOn(0)) right = std::max({right, l->x, l->x2});
    for (const char* label : {"Subtotal  10 RECORDS", "GRAND TOTAL  10 RECORDS"}) {
        const CanvasOp* op = find(0, label);
        ASSERT_NE(op, nullptr) << label;
        canvas.setFont(op->font);
        EXPECT_LE(op->x + canvas.textWidth(op->bytes), right) << label;
    }
}

// The lines alone (a copy without pages) are the lines the printed report gives, in both
// forms, and no page is drawn.
TEST_F(ColumnarLayoutTest, TheLinesAloneAreThoseOfThePrintedReport) {
    addRows("A", 3);
    addRows("B", 300, 4);
    addRows("C", 1, 304);
    for (bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "detail");
        layout.summary = summary;
        std::vector<std::vector<std::string>> got;
        for (bool pages : {true, false}) {
            canvas.pages.assign(1, {});
            lines.clear();
            rows.at = 0;
            rows.started = false;
            ASSERT_TRUE(print(pages));
            got.push_back(lines);
            if (!pages) {
                EXPECT_TRUE(canvas.pages.size() == 1 && canvas.pages[0].ops.empty());
            }
        }
        EXPECT_EQ(got[0], got[1]);
        EXPECT_EQ(got[1].back(), "total GRAND TOTAL " + std::to_string(304 * 305 / 2));
    }
    EXPECT_EQ(lines.front(), "group LABEL A 6 [LABEL A]");
}

TEST_F(ColumnarLayoutTest, WideColumnsTurnThePaperThenMakeTheFontsSmaller) {
    columns.push_back({"WIDE", 120, ui::ColumnKind::Plain, ""});
    addRows("A", 1);
    for (auto& r : rows.rows) r.cells.push_back(Value::text("X"));
    ASSERT_TRUE(print());
    EXPECT_EQ(canvas.pages[0].widthTenthsMm, 2970) << "turned";
    EXPECT_EQ(canvas.pages[0].lengthTenthsMm, 2100);
    EXPECT_EQ(find(0, "0000000001")->font.height, -20) << "it fits turned";

    columns.back().width = 250;
    canvas.pages.assign(1, {});
    rows.at = 0;
    rows.started = false;
    ASSERT_TRUE(print());
    const CanvasOp* cell = find(0, "0000000001");
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(cell->font.height, -20) << "smaller";
    int right = 0;
    for (const CanvasOp* l : linesOn(0)) right = std::max({right, l->x, l->x2});
    EXPECT_LE(right, 2339 - 40) << "the table ends inside the right margin";
}

TEST_F(ColumnarLayoutTest, TextsAreCutToTheirColumnAndNumbersSetNarrowerOrShownAsAsterisks) {
    columns[2].picture = "999,999,999,999";
    rows.rows.push_back(
        {"A", {Value::text("0000000001"), Value::text("A NAME FAR TOO LONG FOR IT"), Value::integer(5)}});
    // Thai: the cut never parts a consonant from the vowel above it (0xD4).
    rows.rows.push_back(
        {"A", {Value::text("0000000002"), Value::text("ABCDEFGHIJK\xA1\xD4X"), Value::integer(1234567)}});
    rows.rows.push_back({"A", {Value::text("0000000003"), Value::text(""), Value::integer(123456789012)}});
    ASSERT_TRUE(print());
    EXPECT_NE(find(0, "A NAME FAR T"), nullptr);
    EXPECT_NE(find(0, "ABCDEFGHIJK\xA1\xD4"), nullptr) << "the consonant goes with its vowel";
    // Nine characters in a width of eight: set narrower, right-aligned, every digit kept.
    const CanvasOp* narrow = find(0, "1,234,567");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->font.width, 8);
    EXPECT_EQ(narrow->x, 440);
    EXPECT_LE(9 * narrow->font.width, 80);
    // Fifteen would need half the width: asterisks.
    EXPECT_NE(find(0, "********"), nullptr);
    EXPECT_EQ(find(0, "123,456,789,012"), nullptr);
}

TEST_F(ColumnarLayoutTest, AnEmptyReportIsOnePageWithZeroTotals) {
    ASSERT_TRUE(print());
    ASSERT_EQ(canvas.pages.size(), 1u);
    EXPECT_NE(find(0, "TICKET"), nullptr);
    EXPECT_NE(find(0, "GRAND TOTAL  0 RECORDS"), nullptr);
    EXPECT_NE(find(0, "0"), nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"total GRAND TOTAL 0"}));
}

TEST_F(ColumnarLayoutTest, ProgressIsToldAndCanStopTheReport) {
    addRows("A", 600);
    std::vector<std::uint64_t> told;
    {
        ui::ColumnarReport report(canvas, columns, layout, settings);
        report.onProgress = [&](std::uint64_t n) {
            told.push_back(n);
            return n < 512;
        };
        EXPECT_FALSE(report.print(rows));
    }
    EXPECT_EQ(told, (std::vector<std::uint64_t>{256, 512}));
}

}  // namespace
}  // namespace reportstest
