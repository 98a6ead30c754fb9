#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "QtTestApp.h"

#include "ui/DateRangeFields.h"
#include "ui/PictureLineEdit.h"
#include "xbase/Dates.h"

namespace {

std::int32_t day(int y, int m, int d) { return xbase::dateFromYmd(y, m, d); }

// The one START/STOP dialog of the audit trail, the weighing backup and deletion: Enter in
// START goes on to STOP and never accepts (a clerk who types START and presses Enter must
// not delete up to today), Enter in STOP is OK once both hold a date.
TEST(DateRangeDialog, EnterInStartMovesToStopAndEnterInStopAccepts) {
    testsupport::qtApp();
    ui::DateRangeDialog d("  DATA DELETING SECTION", day(2024, 3, 5));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.windowTitle(), "  DATA DELETING SECTION");
    EXPECT_EQ(d.startField()->text(), "05/03/2024");
    EXPECT_EQ(d.stopField()->text(), "05/03/2024");
    EXPECT_TRUE(d.startField()->hasFocus());

    d.startField()->selectAll();
    QTest::keyClicks(d.startField(), "01/03/2024");
    QTest::keyClick(d.startField(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible()) << "Enter in START accepted the dialog";
    EXPECT_TRUE(d.stopField()->hasFocus());
    EXPECT_EQ(d.startField()->text(), "01/03/2024");

    QTest::keyClick(d.stopField(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.range(), (core::DateRange{day(2024, 3, 1), day(2024, 3, 5)}));
}

TEST(DateRangeDialog, AFieldWithoutADateKeepsTheFocusAndOkRefuses) {
    testsupport::qtApp();
    ui::DateRangeDialog d("  FILE BACKUP SECTION", day(2024, 3, 5));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Not a date (31 February), then empty: Enter in START stays there.
    for (const char* typed : {"31/02/2024", ""}) {
        d.startField()->selectAll();
        QTest::keyClick(d.startField(), Qt::Key_Delete);
        QTest::keyClicks(d.startField(), typed);
        QTest::keyClick(d.startField(), Qt::Key_Return);
        EXPECT_TRUE(d.startField()->hasFocus()) << typed;
        EXPECT_EQ(d.range().start, 0) << typed;
    }
    // OK with START still empty: the dialog stays, the focus on START.
    d.stopField()->setFocus();
    d.okButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.startField()->hasFocus());
    d.startField()->setText("29/02/2024");
    d.okButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.range(), (core::DateRange{day(2024, 2, 29), day(2024, 3, 5)}));
}

TEST(DateRangeFields, ReadsDayMonthYear) {
    struct Case {
        const char* text;
        std::int32_t day;
    };
    const Case cases[] = {
        {"05/03/2024", day(2024, 3, 5)},
        {"5/3/2024", day(2024, 3, 5)},
        {"29/02/2024", day(2024, 2, 29)},
        {"29/02/2023", 0},
        {"  /  /    ", 0},
        {"", 0},
        {"05/13/2024", 0},
        {"31/12/9999", day(9999, 12, 31)},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::DateRangeFields::dayOf(c.text), c.day) << c.text;
}

}  // namespace
