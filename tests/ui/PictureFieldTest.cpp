// The picture edit field as the operator types into it, key by key, for every picture of
// the settings editor, the code table editors and the date fields: what the field shows
// and the value the form takes from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "QtTestApp.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"

namespace {

TEST(PictureField, TypedKeysGiveTheValueThePictureMeans) {
    testsupport::qtApp();
    struct Case {
        const char* picture;
        char type;
        int width, dec;
        const char* keys;
        const char* shown;  // the field's text afterwards
        double number;      // the value of a number field
    };
    const char* port = "99999,!,9,9,999,999,999";
    const Case cases[] = {
        // VARIABLE: TAXRATE, a number kept as text.
        {"99.99", 'C', 5, 0, "7.00", "7.00", 0},
        {"99.99", 'C', 5, 0, "7.5", "7.5", 0},
        {"99.99", 'C', 5, 0, "9.25", "9.25", 0},
        {"99.99", 'C', 5, 0, "12.50", "12.50", 0},
        {"99.99", 'C', 5, 0, "700", "70.0", 0},
        {"99.99", 'C', 5, 0, "7.x5", "7.5", 0},  // a key the place does not take is dropped
        // VARIABLE: the port settings, with and without their commas.
        {port, 'C', 23, 0, "09600E71002005005", "09600,E,7,1,002,005,005", 0},
        {port, 'C', 23, 0, "09600,E,7,1,002,005,005", "09600,E,7,1,002,005,005", 0},
        {port, 'C', 23, 0, "9600,n,8,1,2,5,005", "09600,N,8,1,002,005,005", 0},
        // VARIABLE: the other templates and functions.
        {"!!!", 'C', 3, 0, "9a", "9A", 0},
        {"99999", 'C', 5, 0, "1a2", "12", 0},
        {"99999", 'C', 3, 0, "4567", "456", 0},  // Line Feed, PAGELENGHT: three characters
        {"9", 'C', 1, 0, "x3", "3", 0},
        {"!", 'C', 1, 0, "y", "Y", 0},
        {"9999999999", 'C', 10, 0, "00012x", "00012", 0},
        {"@!", 'C', 60, 0, "c:\\site\\", "C:\\SITE\\", 0},
        {"@S35", 'C', 60, 0, "Demo Co., Ltd.", "Demo Co., Ltd.", 0},
        {"", 'C', 25, 0, "Bins, 2.5 m", "Bins, 2.5 m", 0},
        // The code table editors.
        {"@!", 'C', 10, 0, "c001", "C001", 0},
        {"9", 'C', 1, 0, "2", "2", 0},
        {"99,999.999", 'N', 10, 3, "1234.5", "1234.5", 1234.5},
        {"99,999.999", 'N', 10, 3, "12,345.678", "12345.678", 12345.678},  // the commas are drawn, not typed
        {"9999999999", 'N', 10, 0, "250", "250", 250},
        {"999999", 'N', 10, 0, "31,000", "31000", 31000},
        // The START and STOP of a date range.
        {"99/99/9999", 'C', 10, 0, "01032024", "01/03/2024", 0},
        {"99/99/9999", 'C', 10, 0, "1/3/2024", "01/03/2024", 0},
        {"99/99/9999", 'C', 10, 0, "05/03/2024", "05/03/2024", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " typed '" + c.keys + "'");
        ui::PictureLineEdit field(ui::PictureRules(c.picture, c.type, c.width, c.dec));
        field.show();
        field.setFocus();
        QApplication::processEvents();
        QTest::keyClicks(&field, c.keys);
        EXPECT_EQ(ui::cp874(field.text()), c.shown);
        const xbase::Value v = field.value();
        if (c.type == 'N')
            EXPECT_DOUBLE_EQ(v.num(), c.number);
        else
            EXPECT_EQ(v.str(), c.shown);
    }
}

// Typed over a selection, and edited inside: the fixed characters stay in their places.
TEST(PictureField, EditingInsideKeepsTheFixedCharactersInPlace) {
    testsupport::qtApp();
    ui::PictureLineEdit field(ui::PictureRules("99999,!,9,9,999,999,999", 'C', 23, 0));
    field.setValue(xbase::Value::text("09600,E,7,1,002,005,005"));
    field.show();
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, "19200N81");
    EXPECT_EQ(ui::cp874(field.text()), "19200,N,8,1");
    // The parity letter removed: its place stays, blank.
    field.setCursorPosition(7);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(ui::cp874(field.text()), "19200, ,8,1");
    QTest::keyClick(&field, Qt::Key_E);
    EXPECT_EQ(ui::cp874(field.text()), "19200,E,8,1") << "typed into the blank place";
    // Over a comma: a digit lands on the place after it, a separator leaves it a comma.
    field.setCursorPosition(7);
    QTest::keyClicks(&field, "7");
    EXPECT_EQ(ui::cp874(field.text()), "19200,E,7,1");
    field.setCursorPosition(9);
    QTest::keyClicks(&field, ".2");
    EXPECT_EQ(ui::cp874(field.text()), "19200,E,7,2");
}

}  // namespace
