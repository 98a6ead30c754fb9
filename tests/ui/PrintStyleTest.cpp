// The fonts, pens and margins of printed pages read from the settings: whole sizes, a
// width without its sign, nonsense as 0, and the columnar report's page in the device
// units of its canvas.
#include <gtest/gtest.h>

#include <string>

#include "ports/Clock.h"
#include "ports/RecordingCanvas.h"
#include "ui/PrintStyle.h"
#include "xbase/Runtime.h"

namespace {

using xbase::Value;

// Writes the settings a style is read from into a runtime with a manual clock.
class PrintStyleTest : public ::testing::Test {
protected:
    ports::ManualClock clock;
    xbase::Runtime rt{&clock};

    // Sets one font slot's face, width and height as CFONTn, CWIDTHn and CHEIGHTn.
    void font(int slot, const char* face, Value width, Value height) {
        const std::string n = std::to_string(slot);
        rt.set("CFONT" + n, Value::text(face));
        rt.set("CWIDTH" + n, std::move(width));
        rt.set("CHEIGHT" + n, std::move(height));
    }
};

TEST_F(PrintStyleTest, FontSlotsAreReadAsWholeSizesAndPensNeverBelowZero) {
    font(4, " Tahoma ", Value::text("-7"), Value::text("-30"));
    font(5, "Norasi", Value::text("8.9"), Value::number(50, 0));
    font(6, "Garuda", Value::text("99999999"), Value::text("nonsense"));
    rt.set("CPEN1", Value::text("3"));
    rt.set("CPEN2", Value::text("-2"));
    rt.set("CPEN3", Value::number(0, 0));

    // Reads three font slots starting at slot 4, so fonts[0] is slot 4, fonts[1] slot 5 and
    // fonts[2] slot 6.
    const ui::PrintStyle s = ui::printStyle(rt, 4);
    struct Expected {
        const char* face;
        int width, height;
    } const expected[] = {{"Tahoma", 7, -30}, {"Norasi", 8, 50}, {"Garuda", 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.fonts[i].face, expected[i].face) << i;
        EXPECT_EQ(s.fonts[i].width, expected[i].width) << i;
        EXPECT_EQ(s.fonts[i].height, expected[i].height) << i;
    }
    // The pens come from CPEN1 to CPEN3 whatever the first font slot.
    EXPECT_EQ(s.pens[0].width, 3);
    EXPECT_EQ(s.pens[1].width, 0) << "a negative pen is the thinnest line";
    EXPECT_EQ(s.pens[2].width, 0);
}

// Slot 3 gives the heading, 2 the group, 1 the body; slot 4 is not read.
TEST_F(PrintStyleTest, TheColumnarPageTakesReportFontsThreeTwoOneInDeviceUnits) {
    font(1, "Body", Value::text("0"), Value::text("-10"));
    font(2, "Group", Value::text("6"), Value::text("-12"));
    font(3, "Heading", Value::text("7"), Value::text("-15"));
    font(4, "Ticket", Value::text("99"), Value::text("99"));
    rt.set("CPEN1", Value::text("2"));
    rt.set("LMARGIN", Value::text("0.5"));
    rt.set("RMARGIN", Value::text("0.25"));
    rt.set("TMARGIN", Value::number(1, 0));
    rt.set("BMARGIN", Value::text("1.5"));
    // The canvas's device units: 600 across and 300 down.
    ports::RecordingCanvas canvas(600, 300);

    ui::ReportLayout layout;
    layout.page.paperWidth = 2970;
    ui::setUpColumnarPage(layout, rt, canvas);
    EXPECT_EQ(layout.fonts.heading.face, "Heading");
    EXPECT_EQ(layout.fonts.heading.width, 44) << "7 pixels at 600 to the inch, rounded";
    EXPECT_EQ(layout.fonts.heading.height, -47) << "-15 pixels at 300 to the inch, rounded";
    EXPECT_EQ(layout.fonts.group.face, "Group");
    // -12 at 300 to the inch is -37.5, and rounding away from zero gives -38; -10 gives -31.25, so
    // -31.
    EXPECT_EQ(layout.fonts.group.height, -38);
    EXPECT_EQ(layout.fonts.body.face, "Body");
    EXPECT_EQ(layout.fonts.body.width, 0);
    EXPECT_EQ(layout.fonts.body.height, -31);
    EXPECT_EQ(layout.rule.width, 2);
    EXPECT_DOUBLE_EQ(layout.page.left, 0.5);
    EXPECT_DOUBLE_EQ(layout.page.right, 0.25);
    EXPECT_DOUBLE_EQ(layout.page.top, 1);
    EXPECT_DOUBLE_EQ(layout.page.bottom, 1.5);
    EXPECT_EQ(layout.page.paperWidth, 2970) << "the paper is the caller's";
}

}  // namespace
