// Pages packed for the print preview: every kind of operation comes back as it was drawn,
// with its page's paper, and a report's page packs into a few bytes an operation.
#include <gtest/gtest.h>

#include "ports/PackedPages.h"

namespace {

// Draws on either canvas the same operations of every kind, on three pages.
void drawSample(ports::Canvas& c) {
    c.setPaperSize(2100, 2970);
    c.setFont({"EucrosiaUPC", 16, -40, 700, true, true, false, 900});
    c.setTextColor({10, 20, 30});
    c.text(-5, 100000, "\xBB\xC3\xD0 WEIGHING", ports::Align::Right);
    c.line({0, 0}, {-3000, 70000}, ports::Pen{3, {1, 2, 3}, ports::PenStyle::DashDot});
    c.newPage();
    c.raw(std::string("\x1B@\0x", 4));
    c.polyline({{1, 2}, {-3, 4}, {500, -600}}, ports::Pen{0, {}, ports::PenStyle::None});
    c.polygon({{7, 8}, {9, 10}, {11, 12}}, ports::Pen{}, ports::Brush::solid({255, 0, 128}));
    c.rectangle(1, 2, 3, 4, ports::Pen{2, {}, ports::PenStyle::Dot}, ports::Brush{});
    c.ellipse(-1, -2, 300, 400, ports::Pen{}, ports::Brush::solid({}));
    c.newPage();
    c.bitmap(5, 6, 70, 80, std::string("BM\0\1\2", 5));
    c.setFont({"Garuda", 0, 30});
    c.text(0, 0, "", ports::Align::Centre);
    c.text(1, 1, std::string(300, 'X'), ports::Align::Left);
}

TEST(PackedPages, EveryOperationComesBackAsDrawn) {
    ports::RecordingCanvas plain(200, 200);
    drawSample(plain);
    ports::PackedCanvas packed(200, 200);
    drawSample(packed);
    const ports::PackedPages pages = packed.take();
    ASSERT_EQ(pages.size(), plain.pages.size());
    EXPECT_TRUE(pages.hasRaw());
    for (size_t i = 0; i < pages.size(); ++i) {
        const ports::RecordedPage page = pages.page(i);
        EXPECT_EQ(page.widthTenthsMm, plain.pages[i].widthTenthsMm);
        EXPECT_EQ(pages.widthTenthsMm(i), plain.pages[i].widthTenthsMm);
        EXPECT_EQ(pages.lengthTenthsMm(i), plain.pages[i].lengthTenthsMm);
        ASSERT_EQ(page.ops.size(), plain.pages[i].ops.size()) << "page " << i;
        for (size_t k = 0; k < page.ops.size(); ++k) {
            const ports::CanvasOp &a = page.ops[k], &b = plain.pages[i].ops[k];
            EXPECT_EQ(a.describe(), b.describe());
            EXPECT_EQ(a.bytes, b.bytes);
            EXPECT_TRUE(a.font == b.font && a.color == b.color && a.pen == b.pen && a.brush == b.brush &&
                        a.points == b.points && a.align == b.align)
                << "page " << i << ": " << b.describe();
        }
    }
    // The canvas starts afresh; texts measure as on the recording canvas.
    EXPECT_EQ(packed.take().size(), 1u);
    EXPECT_EQ(packed.textWidth("ABC"), plain.textWidth("ABC"));
}

// The first page that holds anything is the dictionary of the pages after it: pages
// before it (empty ones), it and those after all come back.
TEST(PackedPages, EveryPageComesBackWhicheverHoldsTheDictionary) {
    for (int empties : {0, 1, 3}) {
        ports::PackedCanvas c(200, 200);
        for (int i = 0; i < empties; ++i) c.newPage();
        for (int page = 0; page < 4; ++page) {
            if (page) c.newPage();
            for (int row = 0; row < 40; ++row)
                c.text(10, row * 30, "ROW " + std::to_string(page * 100 + row), ports::Align::Left);
        }
        const ports::PackedPages pages = c.take();
        ASSERT_EQ(pages.size(), static_cast<size_t>(empties + 4));
        for (size_t i = 0; i < pages.size(); ++i) {
            const ports::RecordedPage p = pages.page(i);
            if (i < static_cast<size_t>(empties)) {
                EXPECT_TRUE(p.ops.empty());
                continue;
            }
            ASSERT_EQ(p.ops.size(), 40u) << empties << " " << i;
            EXPECT_EQ(p.ops[39].bytes, "ROW " + std::to_string((i - empties) * 100 + 39));
        }
    }
}

TEST(PackedPages, AReportPageTakesAFewBytesAnOperation) {
    ports::PackedCanvas c(200, 200);
    c.setFont({"Norasi", 0, -30});
    for (int row = 0; row < 60; ++row) {
        for (int col = 0; col < 10; ++col) c.text(100 + col * 150, 200 + row * 35, "0000012345", ports::Align::Right);
        c.line({100, 230 + row * 35}, {1600, 230 + row * 35}, ports::Pen{});
    }
    const ports::PackedPages pages = c.take();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.page(0).ops.size(), 660u);
    EXPECT_LT(pages.bytes(), 660u * 24) << "a text of ten bytes in under 24 bytes";
    EXPECT_FALSE(pages.hasRaw());
}

}  // namespace
