/*
 * Checks how field bytes are written and read: numbers formatted to a width and decimals, lenient
 * parsing of stored number text, dates held as eight year-month-day characters or blanks, and
 * values encoded into and decoded from one field. Each test builds its field or buffer by hand and
 * compares exact bytes, so padding, rounding and overflow markers are all part of what is checked.
 * The integer formatter is tested against the general one over random widths, so the two layouts
 * must stay in step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "store/DbfHeader.h"
#include "store/FieldCodec.h"
#include "xbase/Dates.h"
#include "xbase/Error.h"

using namespace store;

namespace {
std::string fmt(double v, int w, int d) {
    // The buffer starts as '?' in every byte, so any byte the formatter fails to write shows up in
    // the comparison.
    std::string s(static_cast<std::size_t>(w), '?');
    formatNumber(v, w, d, s.data());
    return s;
}
// Same as fmt, but for formatInteger, which takes an exact 64-bit value instead of a double.
std::string fmtInt(std::int64_t v, int w, int d) {
    std::string s(static_cast<std::size_t>(w), '?');
    formatInteger(v, w, d, s.data());
    return s;
}
}  // namespace

// The expected strings are right-aligned in exactly w bytes; a value that does not fit fills the
// whole width with asterisks.
TEST(NumberFormat, WritesNumbersAsTheRuntimeDoes) {
    struct Case {
        double v;
        int w, d;
        const char* want;
    } cases[] = {
        {2.3345, 12, 4, "      2.3345"},
        {7, 10, 2, "      7.00"},
        {-0.5, 6, 2, " -0.50"},
        {29339, 6, 0, " 29339"},
        {6186.425, 12, 4, "   6186.4250"},
        {2.675, 10, 2, "      2.68"},  // stored as 2.67499..., still rounds up
        {1.005, 10, 2, "      1.01"},
        {8.995, 10, 2, "      9.00"},
        {-2.675, 10, 2, "     -2.68"},
        {0.5, 5, 0, "    1"},
        {-0.5, 5, 0, "   -1"},
        {-0.001, 10, 2, "      0.00"},  // no minus sign on a zero
        {100000, 5, 0, "*****"},
        {-100000, 6, 0, "******"},
        {-100000, 8, 1, "********"},
        {99999.995, 8, 2, "********"},  // rounds up past the width
        {12.345, 10, 3, "    12.345"},
        {0.5, 3, 2, ".50"},
    };
    // The trace gives the value and its field as N width.decimals, e.g. "2.675 N10.2", so a
    // failing case can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(fmt(c.v, c.w, c.d), c.want) << c.v << " N" << c.w << "." << c.d;
}

// An integer wider than a double's 53-bit mantissa still prints all its digits. A value needing
// more than w bytes, such as 100 in N2.0, becomes asterisks.
TEST(NumberFormat, IntegersKeepEveryDigit) {
    EXPECT_EQ(fmtInt(1234567890123LL, 14, 0), " 1234567890123");
    EXPECT_EQ(fmtInt(-42, 10, 3), "   -42.000");
    EXPECT_EQ(fmtInt(10, 2, 0), "10");
    EXPECT_EQ(fmtInt(100, 2, 0), "**");
    EXPECT_EQ(fmtInt(-10, 3, 0), "-10");
}

TEST(NumberFormat, WholeNumbersReadAsTheGeneralLayoutWritesThem) {
    // Whole numbers have a layout of their own; it must agree with the general one for
    // every width and number of decimals, including too-narrow fields.
    std::mt19937_64 rng(99);
    // Of each 16 draws, 4 are cut below 1000 (i % 4 == 0) and 1 of those is then set to 0. About a
    // third are made negative, so small, zero and negative values all get tried against narrow
    // fields.
    for (int i = 0; i < 20000; ++i) {
        int w = 1 + static_cast<int>(rng() % 20);
        int d = static_cast<int>(rng() % 7);
        std::int64_t mag = static_cast<std::int64_t>(rng() % 100000000);
        if (i % 4 == 0) mag %= 1000;
        if (i % 16 == 0) mag = 0;
        std::int64_t v = rng() % 3 == 0 ? -mag : mag;
        std::string a(static_cast<std::size_t>(w), '?'), b(static_cast<std::size_t>(w), '?');
        bool okA = formatInteger(v, w, d, a.data());
        bool okB = formatNumber(static_cast<double>(v), w, d, b.data());
        // Both the bytes and the returned flag must match, so an overflow marked by asterisks must
        // also be reported the same way by both functions.
        ASSERT_EQ(a, b) << v << " N" << w << "." << d;
        ASSERT_EQ(okA, okB) << v << " N" << w << "." << d;
    }
}

// Blank or asterisk text reads as the integer 0. Reading stops at the first character that is not
// a digit, as with " 12AB". A sign may stand apart from its digits, as with " -  5".
TEST(NumberParse, ReadsStoredTextLeniently) {
    struct Case {
        const char* text;
        bool isInt;
        double v;
    } cases[] = {
        {"  12", true, 12},          {"   -7", true, -7},    {"      ", true, 0},
        {"  2.3345", false, 2.3345}, {"-0.50", false, -0.5}, {"******", true, 0},
        {" 12AB", true, 12},         {"+3", true, 3},        {" -  5", true, -5},
    };
    for (const Case& c : cases) {
        ParsedNumber n = parseNumber(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(n.isInt, c.isInt) << c.text;
        EXPECT_DOUBLE_EQ(n.asDouble(), c.v) << c.text;
    }
}

TEST(Dates, StoredAsYearMonthDayAndBlankWhenEmpty) {
    // 31 January 2024 is the fixture date; here 1 January 2022 only needs to be a valid day to
    // round-trip.
    std::int32_t j = jdnFromYmd(2022, 1, 1);
    char buf[9] = {};
    writeDtos(j, buf);
    EXPECT_STREQ(buf, "20220101");
    EXPECT_EQ(parseDtos("20220101"), j);
    // Day number 0 is the empty date, written as eight blanks.
    writeDtos(0, buf);
    EXPECT_STREQ(buf, "        ");
    // Blanks, a 29 February in a non-leap year, month 13, a non-digit and all zeros each parse to
    // 0, the empty date.
    for (const char* bad : {"        ", "20230229", "20221301", "2022010A", "00000000"})
        EXPECT_EQ(parseDtos(bad), 0) << bad;
    EXPECT_NE(parseDtos("20240229"), 0);
}

// A field's date and the expression language's are one day number: the edges of the
// calendar alike in both, a field holding the years 1 to 9999 only.
TEST(Dates, FieldsAndExpressionsShareTheDayNumbersAtTheEdges) {
    const std::int32_t first = xbase::dateFromYmd(1, 1, 1), last = xbase::dateFromYmd(9999, 12, 31);
    const struct {
        const char* what;
        std::int32_t jdn;
        const char* stored;  // the field's bytes
        const char* shown;   // DTOS()
    } cases[] = {
        {"empty", 0, "        ", "        "},
        {"negative", -1, "        ", "        "},
        {"the first day number", 1, "        ", "        "},
        {"the year 0", first - 1, "        ", "00001231"},
        {"the first day of the year 1", first, "00010101", "00010101"},
        {"29 February of a leap year", xbase::dateFromYmd(2024, 2, 29), "20240229", "20240229"},
        {"1 March of 1900 (no 29 February)", xbase::dateFromYmd(1900, 2, 28) + 1, "19000301", "19000301"},
        {"29 February 2000", xbase::dateFromYmd(2000, 3, 1) - 1, "20000229", "20000229"},
        {"the last day of 9999", last, "99991231", "99991231"},
        {"after 9999", last + 1, "        ", "        "},
        {"the largest day number", 2147483647, "        ", "        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char buf[9] = {};
        writeDtos(c.jdn, buf);
        EXPECT_STREQ(buf, c.stored);
        EXPECT_EQ(xbase::dtos(c.jdn), c.shown);
        // A case counts as held when the field stores real digits. Only then must parsing give the
        // day number back and the year-month-day split round-trip through jdnFromYmd.
        const bool held = std::string(c.stored) != "        ";
        EXPECT_EQ(parseDtos(c.stored), held ? c.jdn : 0);
        if (held) {
            const xbase::Ymd d = xbase::ymdFromDate(c.jdn);
            EXPECT_EQ(jdnFromYmd(d.year, d.month, d.day), c.jdn);
        }
    }
    // Years outside 1..9999 and impossible days give 0 rather than a day number.
    EXPECT_EQ(jdnFromYmd(0, 12, 31), 0);
    EXPECT_EQ(jdnFromYmd(10000, 1, 1), 0);
    EXPECT_EQ(jdnFromYmd(2023, 2, 29), 0);
}

TEST(Fields, ValuesFollowTheFieldConvention) {
    // Each FieldDef is given as name, type, width, decimals and one more value, which is 0 for
    // every field here.
    FieldDef n{"PRICE", 'N', 12, 4, 0}, w{"W1", 'N', 6, 0, 0}, dt{"DAYIN", 'D', 8, 0, 0}, l{"OK", 'L', 1, 0, 0},
        c{"TRUCK", 'C', 5, 0, 0};
    xbase::Value v = decodeField(n, "      2.3345");
    EXPECT_TRUE(v.isNumber());
    // The decoded number reports width 7 and 4 decimals, not the field's 12, while the integer
    // below keeps the field width of 6.
    EXPECT_EQ(v.width(), 7);
    EXPECT_EQ(v.decimals(), 4);
    EXPECT_DOUBLE_EQ(v.num(), 2.3345);
    v = decodeField(w, " 29339");
    EXPECT_TRUE(v.isInteger());
    EXPECT_EQ(v.intValue(), 29339);
    EXPECT_EQ(v.width(), 6);
    EXPECT_EQ(decodeField(dt, "20220101").jdn(), jdnFromYmd(2022, 1, 1));
    EXPECT_TRUE(decodeField(dt, "        ").isEmptyDate());
    // A logical field is one byte, so a pointer to a single char is enough input. T, t, Y and y
    // read as true, and any other byte, including blank, reads as false.
    for (char t : std::string("TtYy")) EXPECT_TRUE(decodeField(l, &t).logical()) << t;
    for (char f : std::string("Fn ?")) EXPECT_FALSE(decodeField(l, &f).logical()) << f;

    char rec[13];
    encodeField(c, rec, xbase::Value::text("AB"), "t.dbf");
    // Text shorter than the field is padded with blanks; longer text is cut to the field width.
    EXPECT_EQ(std::string(rec, 5), "AB   ");
    encodeField(c, rec, xbase::Value::text("ABCDEFG"), "t.dbf");
    EXPECT_EQ(std::string(rec, 5), "ABCDE");
    encodeField(l, rec, xbase::Value::logical(false), "t.dbf");
    EXPECT_EQ(rec[0], 'F');
}

TEST(Fields, WrongTypesAndOverflowAreErrors) {
    FieldDef w{"W1", 'N', 6, 0, 0}, c{"TRUCK", 'C', 5, 0, 0};
    char rec[8];
    try {
        // Text into a numeric field must fail with EG_DATATYPE rather than be converted.
        encodeField(w, rec, xbase::Value::text("12"), "t.dbf");
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_DATATYPE);
    }
    EXPECT_THROW(encodeField(c, rec, xbase::Value::integer(1), "t.dbf"), xbase::Error);
    try {
        encodeField(w, rec, xbase::Value::integer(1234567), "t.dbf");
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_DATAWIDTH);
        // On overflow the field's bytes are filled with asterisks before the error is raised, so
        // the record is left marked, not left with old digits.
        EXPECT_EQ(std::string(rec, 6), "******");
    }
}
