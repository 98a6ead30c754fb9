// The pictures of the system's forms as the operator types: what each takes, how it
// shows a value, and the value the typed text becomes.
#include <gtest/gtest.h>

#include "ui/PictureRules.h"

namespace {

using ui::PictureRules;
using xbase::Value;

TEST(PictureRules, WhatEachPictureTakesAsTheOperatorTypes) {
    struct Case {
        const char* picture;
        char type;
        int width, dec;
        const char* typed;
        const char* result;  // nullptr: refused
    };
    const Case cases[] = {
        // "@!": letters upper-cased, up to the field's width; Thai kept.
        {"@!", 'C', 10, 0, "ab-12", "AB-12"},
        {"@!", 'C', 10, 0, "\xA1\xA2x", "\xA1\xA2X"},
        {"@!", 'C', 4, 0, "abcde", nullptr},
        {"@!", 'C', 10, 0, "", ""},
        // No picture: as typed, up to the width.
        {"", 'C', 6, 0, "MiXed ", "MiXed "},
        {"", 'C', 6, 0, "toolong", nullptr},
        // One-place templates.
        {"9", 'C', 1, 0, "3", "3"},
        {"9", 'C', 1, 0, "x", nullptr},
        {"9", 'C', 1, 0, " ", " "},  // blanks are always allowed
        {"9", 'C', 1, 0, "12", nullptr},
        {"!", 'C', 1, 0, "y", "Y"},
        {"AN", 'C', 5, 0, "a1", "a1"},
        {"AN", 'C', 5, 0, "1a", nullptr},
        // Numbers: digits before and after the point as the picture and the field allow.
        {"99,999.999", 'N', 10, 3, "12345.678", "12345.678"},
        {"99,999.999", 'N', 10, 3, "123456", nullptr},
        {"99,999.999", 'N', 10, 3, "1.2345", nullptr},
        {"99,999.999", 'N', 10, 3, " 12. ", "12."},
        {"99,999.999", 'N', 10, 3, "-", "-"},
        {"99,999.999", 'N', 10, 3, "1,000", nullptr},  // separators are drawn, not typed
        {"99,999.999", 'N', 10, 3, "1-2", nullptr},
        {"999,999.99", 'N', 10, 3, "999999.99", "999999.99"},
        {"999,999.99", 'N', 10, 3, "-999999", nullptr},  // the sign takes a place of N10.3
        {"999,999.99", 'N', 10, 3, "-99999.9", "-99999.9"},
        {"9,999,999.99", 'N', 10, 3, "1234567", nullptr},  // N10.3 stores six digits
        {"9999999999", 'N', 10, 0, "9999999999", "9999999999"},
        {"9999999999", 'N', 10, 0, "1.5", nullptr},  // no decimals to type
        {"999999", 'N', 10, 0, "1234567", nullptr},
        {"", 'N', 6, 0, "123456", "123456"},
        {"", 'N', 6, 2, "123.45", "123.45"},
        {"", 'N', 6, 2, "1234", nullptr},
        // Dates and logicals are shown, not typed.
        {"", 'D', 8, 0, "01", nullptr},
    };
    for (const Case& c : cases) {
        PictureRules p(c.picture, c.type, c.width, c.dec);
        std::optional<std::string> r = p.accept(c.typed);
        if (c.result == nullptr)
            EXPECT_FALSE(r) << c.picture << " '" << c.typed << "'";
        else
            EXPECT_EQ(r.value_or("(refused)"), c.result) << c.picture << " '" << c.typed << "'";
        EXPECT_LE(r ? static_cast<int>(r->size()) : 0, p.maxChars()) << c.picture << " '" << c.typed << "'";
    }
}

// A template's fixed characters stand where the template has them, whatever was typed:
// a letter or digit steps over them, a separator typed early moves what was typed up to
// them, and a number kept as text takes its point where the operator types it.
TEST(PictureRules, FixedCharactersOfATemplateStandInTheirPlaces) {
    struct Case {
        const char* picture;
        int width;
        const char* typed;
        const char* result;  // nullptr: refused
    };
    const char* port = "99999,!,9,9,999,999,999";
    const Case cases[] = {
        {"99.99", 5, "7.00", "7.00"},
        {"99.99", 5, "7.5", "7.5"},
        {"99.99", 5, "9.25", "9.25"},
        {"99.99", 5, "12.5", "12.5"},
        {"99.99", 5, "700", "70.0"},   // a digit where the point stands steps over it
        {"99.99", 5, "7,5", nullptr},  // the point is typed as a point
        {"99.99", 5, " 7.00", " 7.00"},
        {"99.99", 5, "", ""},
        {"99.99", 5, "123.4", nullptr},
        {"99.99", 5, "1.234", nullptr},
        {"99.99", 5, "7.0.", nullptr},
        {"99.99", 5, "7a", nullptr},
        {port, 23, "09600E71002005005", "09600,E,7,1,002,005,005"},
        {port, 23, "09600,e,7,1,002,005,005", "09600,E,7,1,002,005,005"},
        {port, 23, "9600,E,7,1,2,5,5", "09600,E,7,1,002,005,5"},  // the last group has no comma to move to
        {port, 23, "19200.N,8,1;002,005 005", "19200,N,8,1,002,005,005"},
        {port, 23, "09600", "09600"},
        {port, 23, "09600,", "09600,"},
        {port, 23, "0960A", nullptr},
        {port, 23, "09600E71002005005X", nullptr},
        {"99/99/9999", 10, "01032024", "01/03/2024"},
        {"99/99/9999", 10, "1/3/2024", "01/03/2024"},
        {"99/99/9999", 10, "05/03/2024", "05/03/2024"},
        {"99/99/9999", 10, "  /  /    ", "  /  /    "},
        {"99/99/9999", 10, "1/x", nullptr},
        // No fixed characters: as before.
        {"9999999999", 10, "123", "123"},
        {"!!!", 3, "a1b", "A1B"},
    };
    for (const Case& c : cases) {
        PictureRules p(c.picture, 'C', c.width, 0);
        std::optional<std::string> r = p.accept(c.typed);
        if (c.result == nullptr)
            EXPECT_FALSE(r) << c.picture << " '" << c.typed << "' gave '" << r.value_or("") << "'";
        else
            EXPECT_EQ(r.value_or("(refused)"), c.result) << c.picture << " '" << c.typed << "'";
    }
}

// Where the cursor goes when the text around it is fitted: after what was typed and after a
// fixed character put in before it, so that the next key lands after them.
TEST(PictureRules, TheCursorFollowsWhatWasTyped) {
    PictureRules port("99999,!,9,9,999,999,999", 'C', 23, 0);
    std::optional<PictureRules::Fitted> f = port.fit("09600E", 6);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "09600,E");
    EXPECT_EQ(f->cursor, 7);
    f = port.fit("9600,", 5);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "09600,");
    EXPECT_EQ(f->cursor, 6);
    PictureRules tax("99.99", 'C', 5, 0);
    f = tax.fit("700", 3);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "70.0");
    EXPECT_EQ(f->cursor, 4);
    f = tax.fit("700", 1);  // typed in front of what stands
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cursor, 1);
}

TEST(PictureRules, NumbersShowThroughThePictureAndComeBackAtTheFieldsDecimals) {
    PictureRules price("999,999.99", 'N', 10, 3);
    EXPECT_EQ(price.display(Value::number(4500, 6, 3)), "4,500.00");
    EXPECT_EQ(price.display(Value::number(0, 6, 3)), "0.00");
    EXPECT_EQ(price.editText(Value::number(4500.5, 6, 3)), "4500.50");
    EXPECT_EQ(price.editText(Value::number(0, 6, 3)), "") << "an empty field to type into";
    Value v = price.value("1234.56");
    EXPECT_TRUE(v.isNumber());
    EXPECT_DOUBLE_EQ(v.num(), 1234.56);
    EXPECT_EQ(v.width(), 6);
    EXPECT_EQ(v.decimals(), 3);
    EXPECT_DOUBLE_EQ(price.value("").num(), 0.0);
    EXPECT_DOUBLE_EQ(price.value("-").num(), 0.0);
    EXPECT_DOUBLE_EQ(price.value("12.").num(), 12.0);

    PictureRules weight("999999", 'N', 10, 0);
    EXPECT_EQ(weight.display(Value::integer(8450, 10)), "8450");
    Value w = weight.value("12380");
    EXPECT_TRUE(w.isInteger());
    EXPECT_EQ(w.intValue(), 12380);
    EXPECT_EQ(w.width(), 10);

    PictureRules rate("99,999.999", 'N', 10, 3);
    EXPECT_EQ(rate.display(Value::number(1.5, 6, 3)), "1.500");
    EXPECT_EQ(rate.display(Value::number(12345.678, 6, 3)), "12,345.678");

    PictureRules code("@!", 'C', 10, 0);
    EXPECT_EQ(code.display(Value::text("C001      ")), "C001");
    EXPECT_EQ(code.value("c001").str(), "C001");
    PictureRules plain("", 'C', 10, 0);
    EXPECT_EQ(plain.value("abc").str(), "abc");
}

}  // namespace
