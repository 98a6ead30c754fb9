// Dates as day numbers and their text forms under the date format, century and epoch
// settings.
#include <gtest/gtest.h>

#include "xbase/Dates.h"
#include "xbase/Settings.h"

using namespace xbase;

namespace {

// The first check passes by construction, since prev starts one day before 0001-01-01. Every check
// after that proves there is no gap or repeat. ASSERT stops at the first mismatch instead of
// reporting millions of failures.
TEST(Dates, DayNumbersRoundTripOverTheWholeRange) {
    // Every day from 0001-01-01 to 9999-12-31 maps to consecutive day numbers and back.
    std::int32_t prev = dateFromYmd(1, 1, 1) - 1;
    for (int y = 1; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= daysInMonth(y, m); ++d) {
                std::int32_t j = dateFromYmd(y, m, d);
                ASSERT_EQ(j, prev + 1) << y << "-" << m << "-" << d;
                Ymd back = ymdFromDate(j);
                ASSERT_TRUE(back.year == y && back.month == m && back.day == d) << j;
                prev = j;
            }
    EXPECT_EQ(dateFromYmd(1984, 3, 25), 2445785);       // as the runtime counts (date minus empty date)
    // dayOfWeek counts Sunday as 1.
    EXPECT_EQ(dayOfWeek(dateFromYmd(1984, 3, 25)), 1);  // a Sunday
}

// Day number 0 is the empty date, and any impossible year, month or day yields it. 2000 is a leap
// year and 2021 is not, so only 2000-02-29 exists. Year 10000 lies outside the range.
TEST(Dates, InvalidDatesAreEmpty) {
    EXPECT_EQ(dateFromYmd(2021, 2, 29), 0);
    EXPECT_EQ(dateFromYmd(2000, 2, 30), 0);
    EXPECT_EQ(dateFromYmd(2024, 13, 1), 0);
    EXPECT_EQ(dateFromYmd(10000, 1, 1), 0);
    EXPECT_NE(dateFromYmd(2000, 2, 29), 0);
    EXPECT_EQ(ymdFromDate(0).year, 0);
    EXPECT_EQ(dayOfWeek(0), 0);
}

// The empty date prints as eight blanks. stod needs exactly eight characters and a real date.
TEST(Dates, DtosAndStod) {
    EXPECT_EQ(dtos(dateFromYmd(2022, 1, 1)), "20220101");
    EXPECT_EQ(dtos(0), "        ");
    EXPECT_EQ(stod("20220305"), dateFromYmd(2022, 3, 5));
    EXPECT_EQ(stod("19991301"), 0);
    EXPECT_EQ(stod("2022030"), 0);  // too short
    EXPECT_EQ(stod("        "), 0);
    // A blank is code 32, so it counts as 32 - 48 = -16. The year becomes 1*1000 + 9*100 - 16*10 +
    // 9 = 1749.
    EXPECT_EQ(stod("19 90905"), dateFromYmd(1749, 9, 5));  // a blank counts as its code minus '0'
}

// Format letters work in either case, and the separators may differ within one format. An empty
// date keeps the separators and blanks the digits. Reading "05/03/24" back with epoch 1950 gives
// 2024.
TEST(Dates, DtocFollowsTheFormat) {
    std::int32_t d = dateFromYmd(2024, 3, 5);
    const struct {
        const char* format;
        const char* expected;
        const char* empty;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024", "  /  /    "}, {"DD/MM/YY", "05/03/24", "  /  /  "},
        {"yyyy-mm-dd", "2024-03-05", "    -  -  "}, {"MM.DD.YYYY", "03.05.2024", "  .  .    "},
        {"yyyy.mm:dd", "2024.03:05", "    .  :  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dtoc(d, c.format), c.expected) << c.format;
        EXPECT_EQ(dtoc(0, c.format), c.empty) << c.format;
        EXPECT_EQ(ctod(c.expected, c.format, 1950), d) << c.format;  // and back
    }
}

// A two-digit year falls in the hundred years from the epoch. With epoch 1980, 79 becomes 2079 and
// 80 becomes 1980; with epoch 1900, 24 becomes 1924. Separators need not match the format, and
// text after the year is ignored.
TEST(Dates, CtodPlacesTwoDigitYearsInTheEpochWindow) {
    const struct {
        const char* text;
        int epoch;
        int year;  // 0: the empty date
    } cases[] = {
        {"05/03/24", 1980, 2024},         {"05/03/79", 1980, 2079},
        {"05/03/80", 1980, 1980},         {"05/03/24", 1900, 1924},
        {"05/03/2024", 1980, 2024},       {"5/3/0024", 1980, 2024},
        {"31/02/2024", 1980, 0},          {"05/13/2024", 1980, 0},
        {"  /  /    ", 1980, 0},          {"", 1980, 0},
        {"05-03-2024 extra", 1980, 2024}, {"05/03", 1980, 0},
    };
    for (const auto& c : cases) {
        std::int32_t d = ctod(c.text, "dd/mm/yyyy", c.epoch);
        EXPECT_EQ(d == 0 ? 0 : ymdFromDate(d).year, c.year) << c.text << " epoch " << c.epoch;
    }
    // Reading stops where the format ends, so "/10" is ignored.
    EXPECT_EQ(ctod("1999-11-25/10", "yyyy-mm-dd", 1900), dateFromYmd(1999, 11, 25));
}

// A date argument has no picture and no epoch behind it: day, month and a four-digit year
// apart by slashes, or the eight digits alone; nothing else is read as a date.
TEST(Dates, AnArgumentIsDayMonthAndAFourDigitYear) {
    // dateArgument has no epoch and no separator choice. Any two-digit year, other separator,
    // extra digit or surrounding blank gives 0.
    const std::int32_t march1 = dateFromYmd(2026, 3, 1);
    const struct {
        const char* text;
        std::int32_t want;
    } cases[] = {
        {"01/03/2026", march1},
        {"1/3/2026", march1},
        {"01/3/2026", march1},
        {"01032026", march1},
        {"29/02/2024", dateFromYmd(2024, 2, 29)},
        {"31/12/9999", dateFromYmd(9999, 12, 31)},
        {"01/03/26", 0},  // a two-digit year
        {"1/3/26", 0},
        {"010326", 0},  // six digits: ddmmyy
        {"1032026", 0},
        {"010320260", 0},
        {"31/02/2026", 0},
        {"29/02/2025", 0},
        {"00/03/2026", 0},
        {"01/13/2026", 0},
        {"32012026", 0},
        {"2026-03-01", 0},
        {"01-03-2026", 0},
        {"01.03.2026", 0},
        {"001/03/2026", 0},
        {"01/03/02026", 0},
        {" 01/03/2026", 0},
        {"01/03/2026 ", 0},
        {"01/03/2026/", 0},
        {"01//2026", 0},
        {"/03/2026", 0},
        {"", 0},
        {"today", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dateArgument(c.text), c.want) << '"' << c.text << '"';
}

// The default format is lowercase with the century on. Toggling the century rewrites it as
// uppercase "DD/MM/YY" or "DD/MM/YYYY", not back to the lowercase default. Setting a two-y format
// turns the century off.
TEST(Settings, CenturyRewritesTheFormat) {
    Settings s;
    EXPECT_EQ(s.dateFormat(), "dd/mm/yyyy");
    EXPECT_TRUE(s.century());
    s.setCentury(false);
    EXPECT_EQ(s.dateFormat(), "DD/MM/YY");
    EXPECT_EQ(dtoc(dateFromYmd(2024, 3, 5), s.dateFormat()), "05/03/24");
    s.setCentury(true);
    EXPECT_EQ(s.dateFormat(), "DD/MM/YYYY");
    s.setDateFormat("yy.mm.dd");
    EXPECT_FALSE(s.century());
}

// Names match in any case. An unknown name or an unreadable value returns false and leaves the
// setting as it was, so decimals stays 4.
TEST(Settings, ApplyByNameRejectsWhatItDoesNotKnow) {
    Settings s;
    EXPECT_TRUE(s.apply("dateformat", "yyyy-mm-dd"));
    EXPECT_EQ(s.dateFormat(), "yyyy-mm-dd");
    EXPECT_TRUE(s.apply("EXACT", "on"));
    EXPECT_TRUE(s.exact);
    EXPECT_TRUE(s.apply("Decimals", "4"));
    EXPECT_EQ(s.decimals, 4);
    EXPECT_TRUE(s.apply("EPOCH", "1950"));
    EXPECT_EQ(s.epoch, 1950);
    EXPECT_FALSE(s.apply("EXACT", "maybe"));
    EXPECT_FALSE(s.apply("DECIMALS", "two"));
    EXPECT_FALSE(s.apply("COLOR", "W/N"));
    EXPECT_EQ(s.decimals, 4);
}

}  // namespace
