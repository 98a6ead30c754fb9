// Numbers as the reference runtime shows them: STR's digit-string rounding, overflow and
// signs; ROUND and INT with their correction of binary artefacts; VAL's widths; the
// system's text-to-number rule.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "xbase/Numbers.h"

using namespace xbase;

namespace {

struct StrCase {
    double value;
    int decimalsOfValue;  // -1: an integer value
    int width;
    int dec;
    const char* expected;
};

TEST(Str, FormatsWithTheRuntimesRounding) {
    const StrCase cases[] = {
        // Half up on the digit string, with the 4999.. tail that binary noise made.
        {2.675, 3, 10, 2, "      2.68"},
        {1.005, 3, 10, 2, "      1.01"},
        {8.995, 3, 10, 2, "      9.00"},
        {0.125, 3, 10, 2, "      0.13"},
        {-2.675, 3, 10, 2, "     -2.68"},
        {2.65, 2, 10, 3, "     2.650"},
        {0.1 + 0.2, 1, 20, 17, " 0.30000000000000000"},
        // A value that rounds to zero has no sign; a negative needs a free column.
        {-0.001, 3, 10, 2, "      0.00"},
        {-0.5, 1, 4, 2, "****"},
        {-0.5, 1, 5, 2, "-0.50"},
        // Overflow fills the whole field, the point included.
        {-100000, -1, 8, 1, "********"},
        {100000, -1, 5, 0, "*****"},
        {999.995, 3, 6, 2, "******"},
        {999.995, 3, 7, 2, "1000.00"},
        // At most 16 significant digits, the rest zero.
        {1234567890123456789.0, 0, 20, 0, " 1234567890123457000"},
        {std::sqrt(3.0), 2, 21, 18, " 1.732050807568877000"},
        // Integers are exact, decimals filled with zeros.
        {10, -1, 5, 1, " 10.0"},
        // Infinity and NaN are always asterisks.
        {INFINITY, 2, 10, 2, "**********"},
        {NAN, 2, 6, 0, "******"},
    };
    for (const auto& c : cases) {
        Value v = c.decimalsOfValue < 0 ? Value::integer(static_cast<std::int64_t>(c.value))
                                        : makeDouble(c.value, c.decimalsOfValue);
        EXPECT_EQ(formatNumber(v, c.width, c.dec), c.expected) << c.value << " " << c.width << "," << c.dec;
    }
}

TEST(Str, DefaultWidthFollowsHowTheValueWasMade) {
    EXPECT_EQ(formatNumberDefault(Value::integer(10)), "        10");
    EXPECT_EQ(formatNumberDefault(Value::integer(5000000000LL)),
              "5000000000");  // 10 wide up to 9,999,999,999
    EXPECT_EQ(formatNumberDefault(Value::integer(-1000000000LL)), "         -1000000000");
    EXPECT_EQ(formatNumberDefault(Value::number(101.127, 7, 3)), "    101.127");  // a field N(11,3)
    EXPECT_EQ(formatNumberDefault(makeDouble(1.0 / 3.0, 2)), "         0.33");
    EXPECT_EQ(formatNumber(Value::integer(-1234567890123456789LL), 20, 0), "-1234567890123456789");
    EXPECT_EQ(formatNumberDefault(makeDouble(std::log(0.0), 2)), std::string(23, '*'));
}

TEST(Str, FixedSettingShowsTheDecimalsSetting) {
    EXPECT_EQ(formatNumberFixed(Value::integer(1234), 2), "            1234");
    EXPECT_EQ(formatNumberFixed(makeDouble(1234.567, 3), 2), "      1234.57");
    EXPECT_EQ(formatNumberFixed(makeDouble(0.0, 1), 2), "         0.00");
}

// The integer shortcut for ordinary doubles must agree with the general digit-string path
// for every value, width and decimals.
TEST(Str, ShortcutAgreesWithTheGeneralPath) {
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<int> decs(0, 15), widths(1, 40), scale(-6, 12);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        double x = unit(rng) * std::pow(10.0, scale(rng));
        if (i % 7 == 0) x = std::round(x * 1000.0) / 1000.0 + (i % 2 ? 0.0005 : -0.0005);  // near halves
        int dec = decs(rng), width = widths(rng);
        std::string fast, general;
        appendNumber(fast, Value::number(x, 10, dec), width, dec);
        appendDoubleGeneral(general, x, width, dec);
        ASSERT_EQ(fast, general) << "x=" << x << " width=" << width << " dec=" << dec;
        ++compared;
    }
    EXPECT_EQ(compared, 200000);
}

TEST(Round, CorrectsRepresentationErrorsAndRoundsHalfAwayFromZero) {
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {2.675, 2, 2.68}, {1.005, 2, 1.01},  {0.285, 2, 0.29},      {1.45, 1, 1.5},    {-2.675, 2, -2.68},
        {0.5, 0, 1},      {-0.5, 0, -1},     {50, -2, 100},         {-50, -2, -100},   {10.5, -1, 10},
        {18.5, 0, 19},    {4815.0, 2, 4815}, {294.3925, 2, 294.39}, {1e300, 2, 1e300},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfAway(c.x, c.n), c.expected) << c.x << ", " << c.n;
}

TEST(Int, TruncatesAfterTheSameCorrection) {
    EXPECT_EQ(truncCorrected(0.29 * 100), 29);
    EXPECT_EQ(truncCorrected(1.15 * 100), 115);
    EXPECT_EQ(truncCorrected(19.99 * 100), 1999);
    EXPECT_EQ(truncCorrected(-10.5), -10);
    EXPECT_EQ(truncCorrected(0.999), 0);
}

TEST(Val, WidthAndDecimalsComeFromTheText) {
    const struct {
        const char* text;
        const char* str;  // STR() of the result
    } cases[] = {
        {"200", "200"},
        {" 200 ", "  200"},
        {"", "         0"},
        {"15.001 ", "15.0010"},
        {" 13.1.9", " 13.100"},
        {"1.", " 1"},
        {"1...", "1.00"},
        {".1", "0.1"},
        {"-1..", "-1.0"},
        {"1,234.5", "    1.0"},
        {"- .1", " 0.0"},
        {"1E2", "  1"},
        {"0x10", "   0"},
        {"-  12", "    0"},
        {"  -12", "  -12"},
        {"+.1", "0.1"},
        {"5000000000", "5000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumberDefault(valOfText(c.text)), c.str) << "VAL(\"" << c.text << "\")";
}

TEST(TextToNumber, ReadsALeadingNumberAndIgnoresTheRest) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"7.00", 7},  {" 7.5kg", 7.5}, {"-3", -3},       {"+2.5", 2.5},
                 {"abc", 0},   {"", 0},         {"12-", 12},      {"- 1", 0},
                 {"1,500", 1}, {".5", 0.5},     {"0.021", 0.021}, {"99999999999999999999", 1e20}};
    for (const auto& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << c.text;
}

}  // namespace
