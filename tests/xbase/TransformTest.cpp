// TRANSFORM with the pictures the system's screens, tickets and reports use, and the
// picture rules that are easy to get wrong (overflow, signs, parentheses, @R, @Z, @S).
#include <gtest/gtest.h>

#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Settings.h"
#include "xbase/Transform.h"

using namespace xbase;

namespace {

// Checks TRANSFORM against exact expected strings, each case being a value, a picture and the text
// wanted. expectAll runs a list of cases under one Settings object and, on a mismatch, reports the
// picture together with the value as formatNumberDefault shows it. Every test starts from default
// Settings and changes only the date format or the fixed flag where a case depends on it, so the
// expected widths and templates are those of the defaults.
struct Case {
    Value value;
    const char* picture;
    const char* expected;
};

// EXPECT_EQ is non-fatal, so every wrong case in a list is reported, not only the first one.
void expectAll(const Settings& s, std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(transform(c.value, c.picture, s), c.expected) << c.picture << " of " << formatNumberDefault(c.value);
}

// Unused digit positions become blanks: 29339 in "999,999" gives " 29,339", which is seven columns
// with one leading blank. On overflow every position except the point turns into a star, the
// commas included.
TEST(Transform, DisplayPicturesOfAmountsAndWeights) {
    Settings s;
    expectAll(
        s, {
               {Value::integer(29339, 6), "999,999", " 29,339"},
               {Value::integer(500, 6), "999,999", "    500"},
               {makeDouble(4815.0, 2), "999,999,999.99", "      4,815.00"},
               {makeDouble(18.0, 3), "999,999,999.999", "         18.000"},
               {makeDouble(-294.39, 2), "999,999,999.99", "       -294.39"},
               {makeDouble(1234567890.5, 2), "999,999,999.99", "***********.**"},  // overflow: stars, the point stays
               {makeDouble(7.0, 2), "999.99", "  7.00"},
               {makeDouble(2.675, 3), "9.99", "2.68"},
               {makeDouble(999.995, 3), "999.99", "***.**"},  // rounding up can overflow
               {Value::integer(123456, 10), "9,999,999 bytes", "  123,456 bytes"},
               {makeDouble(0.5, 4), "99.9999", " 0.5000"},
           });
}

// Each @ function is separated from its template by a blank; a lone "@0" with no template still
// pads -1234 to ten columns after the sign.
TEST(Transform, NumberFunctions) {
    Settings s;
    expectAll(s, {
                     {Value::integer(1234), "@E 9,999.99", "1.234,00"},
                     {Value::integer(-7), "@( 99.9", "(7.0)"},
                     {Value::integer(-1234), "@( 9999", "(***)"},  // no room: digits become stars
                     {Value::integer(-10), "@) 999,999.99", "    (10.00)"},
                     {Value::integer(7), "@C 99.9", " 7.0 CR"},
                     {Value::integer(-7), "@X 99.9", " 7.0 DB"},
                     {Value::integer(41), "@B 9999", "41  "},
                     {Value::integer(0), "@Z 9999", "    "},
                     {Value::integer(41), "@0 9999", "0041"},
                     {Value::integer(-1234), "@0", "-000001234"},
                     {Value::integer(123456), "@S3 999999", "123"},
                     {Value::integer(1234), "@D 9999", "  /  /1234"},  // the date format as template
                 });
}

// Without @R a literal in the template takes the place of a character of the value, so the text is
// cut to the template's length; with @R the literal is inserted and the value padded with blanks.
TEST(Transform, TextPictures) {
    Settings s;
    expectAll(s, {
                     {Value::text("70-1234"), "@!", "70-1234"},
                     {Value::text("abc"), "@!", "ABC"},
                     {Value::text("abcdef"), "@! !lkm!", "ABkmE"},  // literals take a character's place
                     {Value::text("Hi"), "@R !!!", "HI "},          // @R inserts them and pads
                     {Value::text("0812345678"), "@R 999-999-9999", "081-234-5678"},
                     {Value::text("Hallo   "), "!!!!!", "HALLO"},
                     {Value::text("y"), "Y", "Y"},
                     {Value::text("x"), "Y", "N"},
                     {Value::text("Hallo   "), "@Z", "        "},  // @Z always blanks a text
                     {Value::text("   12"), "@B", "12   "},
                     {Value::text("Hello"), "@S3", "Hel"},
                     {Value::text(""), "@R 999", "   "},
                 });
}

// The template of a date is ignored, and an empty date (0) keeps only the separators of the date
// format.
TEST(Transform, DatesAndLogicals) {
    Settings s;
    std::int32_t d = dateFromYmd(2022, 3, 5);
    expectAll(s, {
                     {Value::date(d), "", "05/03/2022"},
                     {Value::date(d), "99/99/99", "05/03/2022"},  // the template of a date is not used
                     {Value::date(0), "", "  /  /    "},
                     {Value::date(d), "@Z", "          "},
                     {Value::logical(true), "", "T"},
                     {Value::logical(false), "Y", "N"},
                     {Value::logical(true), "@R Sent: Y", "Sent: Y"},
                 });
    // A month-first format is set only to show that @E still puts the day first.
    Settings us;
    us.setDateFormat("mm/dd/yyyy");
    EXPECT_EQ(transform(Value::date(d), "@E", us), "05/03/2022");  // day first
}

// With fixed off, 1234.567 keeps its three decimals in 14 columns; with fixed on, the same value
// is shown at two decimals and the integer widens from 10 to 16 columns.
TEST(Transform, EmptyPictureFollowsTheFixedSetting) {
    Settings s;
    EXPECT_EQ(transform(makeDouble(1234.567, 3), "", s), "      1234.567");
    EXPECT_EQ(transform(Value::integer(1234), "", s), "      1234");
    s.fixed = true;
    EXPECT_EQ(transform(makeDouble(1234.567, 3), "", s), "      1234.57");
    EXPECT_EQ(transform(Value::integer(1234), "", s), "            1234");
}

}  // namespace
