// Amounts, weights, months and dates in Thai words, checked against the UTF-8 texts the
// system's documents show (the functions return CP874 bytes).
#include <gtest/gtest.h>

#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Runtime.h"

using namespace xbase;

namespace {

std::string thai(Runtime& rt, const std::string& expr) {
    Value v = evaluate(rt, expr);
    EXPECT_TRUE(v.isText()) << expr;
    return cp874ToUtf8(v.str());
}

TEST(ThaiWords, Baht) {
    Runtime rt;
    const struct {
        const char* amount;
        const char* words;
    } cases[] = {
        {"1234.50", "หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์"},
        {"21", "ยี่สิบเอ็ดบาทถ้วน"},
        {"101", "หนึ่งร้อยหนึ่งบาทถ้วน"},  // the pair 0-1 is 1: no เอ็ด
        {"11000000", "สิบเอ็ดล้านบาทถ้วน"},
        {"0.25", "บาทยี่สิบห้าสตางค์"},
        {"0", ""},
        {"1000001", "หนึ่งล้านหนึ่งบาทถ้วน"},
        {"10", "สิบบาทถ้วน"},
        {"20", "ยี่สิบบาทถ้วน"},
        {"0.01", "บาทหนึ่งสตางค์"},
        {"0.11", "บาทสิบเอ็ดสตางค์"},
        {"999999999.99", "เก้าร้อยเก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์"},
        {"0.004", ""},                    // rounds to nothing
        {"2.675", "สองบาทหกสิบแปดสตางค์"},  // rounded as STR rounds
        // Beyond the nine-digit layout, and below zero (the system's own choices).
        {"1234567890", "หนึ่งพันสองร้อยสามสิบสี่ล้านห้าแสนหกหมื่นเจ็ดพันแปดร้อยเก้าสิบบาทถ้วน"},
        {"-21", "ลบยี่สิบเอ็ดบาทถ้วน"},
    };
    for (const auto& c : cases) EXPECT_EQ(thai(rt, std::string("BAHT(") + c.amount + ")"), c.words) << c.amount;
}

TEST(ThaiWords, Ton) {
    Runtime rt;
    const struct {
        const char* weight;
        const char* words;
    } cases[] = {
        {"12.345", "สิบสองตันสามร้อยสี่สิบห้ากิโลกรัม"},
        {"1.5", "หนึ่งตันห้าร้อยกิโลกรัม"},
        {"0", "ตัน"},
        {"0.021", "ตันยี่สิบเอ็ดกิโลกรัม"},
        {"0.001", "ตันหนึ่งกิโลกรัม"},
        {"18500/1000", "สิบแปดตันห้าร้อยกิโลกรัม"},
        {"31", "สามสิบเอ็ดตัน"},
    };
    for (const auto& c : cases) EXPECT_EQ(thai(rt, std::string("TON(") + c.weight + ")"), c.words) << c.weight;
}

TEST(ThaiWords, MonthNamesAndBuddhistEraDates) {
    Runtime rt;
    const char* months[12] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                              "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(thai(rt, "MONTHNAME(" + std::to_string(m) + ")"), months[m - 1]);
    EXPECT_EQ(thai(rt, "MONTHNAME(0)"), "");
    EXPECT_EQ(thai(rt, "MONTHNAME(13)"), "");
    EXPECT_EQ(thai(rt, "BCYEAR(STOD(\"20220305\"))"), "วันที่  05  มีนาคม  พ.ศ.2565");
    // The date is read day first whatever the date format of the moment.
    rt.settings.setDateFormat("yyyy-mm-dd");
    EXPECT_EQ(thai(rt, "BCYEAR(STOD(\"20211231\"))"), "วันที่  31  ธันวาคม  พ.ศ.2564");
    EXPECT_EQ(thai(rt, "BCYEAR(STOD(\"\"))"), "");
}

TEST(ThaiWords, MinutesBetweenTwoMoments) {
    Runtime rt;
    const struct {
        const char* expr;
        std::int64_t minutes;
    } cases[] = {
        {"TIME2TIME(CTOD(\"31/12/2021\"), \"23:50\", CTOD(\"01/01/2022\"), \"00:10\")", 20},
        {"TIME2TIME(CTOD(\"01/01/2022\"), \"08:00\", CTOD(\"01/01/2022\"), \"07:30\")", -30},
        {"TIME2TIME(CTOD(\"01/01/2022\"), \"10:15\", CTOD(\"03/01/2022\"), \"10:15\")", 2880},
        // A time that still has its seconds is read as hh:mm, not as hh:ss.
        {"TIME2TIME(CTOD(\"01/01/2022\"), \"10:15:32\", CTOD(\"01/01/2022\"), \"10:25:06\")", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(evaluate(rt, c.expr).intValue(), c.minutes) << c.expr;
}

// A long text (an amount in words) over several lines of a form: line n of the text broken
// at blanks into lines of a width; a word wider than a line is cut; Thai marks take no
// column and stay with their consonant.
TEST(ThaiWords, SplitGivesOneLineOfALongText) {
    Runtime rt;
    const struct {
        const char* expr;
        const char* line;
    } cases[] = {
        {"SPLIT('ONE TWO THREE FOUR', 9, 1)", "ONE TWO"},
        {"SPLIT('ONE TWO THREE FOUR', 9, 2)", "THREE"},
        {"SPLIT('ONE TWO THREE FOUR', 9, 3)", "FOUR"},
        {"SPLIT('ONE TWO THREE FOUR', 9, 4)", ""},
        {"SPLIT('ONE TWO THREE FOUR', 7, 1)", "ONE TWO"},
        {"SPLIT('ONE TWO THREE FOUR', 7.9, 2)", "THREE"},
        {"SPLIT('ABCDEFGHIJ KL', 4, 1)", "ABCD"},
        {"SPLIT('ABCDEFGHIJ KL', 4, 2)", "EFGH"},
        {"SPLIT('ABCDEFGHIJ KL', 4, 3)", "IJ"},
        {"SPLIT('ABCDEFGHIJ KL', 4, 4)", "KL"},
        {"SPLIT('  LEADING   BLANKS  ', 8, 1)", "LEADING"},
        {"SPLIT('  LEADING   BLANKS  ', 8, 2)", "BLANKS"},
        {"SPLIT('  LEADING   BLANKS  ', 8, 3)", ""},
        {"SPLIT('', 8, 1)", ""},
        {"SPLIT('ABC', 0, 1)", ""},
        {"SPLIT('ABC', 5, 0)", ""},
        {"SPLIT('หนึ่งร้อยบาท', 4, 1)", "หนึ่งร้"},
        {"SPLIT('หนึ่งร้อยบาท', 4, 2)", "อยบา"},
        {"SPLIT('หนึ่งร้อยบาท', 4, 3)", "ท"},
        {"SPLIT('(หนึ่งร้อยบาทถ้วน) (สองบาท)', 16, 2)", "(สองบาท)"},
    };
    for (const auto& c : cases) EXPECT_EQ(thai(rt, utf8ToCp874(c.expr)), c.line) << c.expr;
}

TEST(ThaiWords, WrongArgumentsAreArgumentErrors) {
    Runtime rt;
    for (const char* expr : {"BAHT(\"12\")", "TON(NIL)", "MONTHNAME(\"1\")", "BCYEAR(1)", "TIME2TIME(1, 2, 3, 4)",
                             "BAHT(10 ** 30)", "SPLIT(1, 2, 3)", "SPLIT('A', '2', 1)", "SPLIT('A', 2)"}) {
        try {
            evaluate(rt, expr);
            ADD_FAILURE() << expr;
        } catch (const Error& e) {
            EXPECT_EQ(e.genCode, EG_ARG) << expr;
        }
    }
}

}  // namespace
