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
