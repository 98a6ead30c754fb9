// The runtime object: working variables by name, functions added by other subsystems, the
// clock that DATE(), TIME() and SECONDS() read.
#include <gtest/gtest.h>

#include "ports/Clock.h"
#include "xbase/Dates.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"

using namespace xbase;

namespace {

TEST(Variables, NamesWithoutRegardToCaseAndStableReferences) {
    Runtime rt;
    Value& cdrv = rt.variables().define("CDRV1");
    cdrv = Value::text("C:\\DATA\\");
    // Many more variables later: the first reference still points at its value.
    for (int i = 0; i < 10000; ++i) rt.set("V" + std::to_string(i), Value::integer(i));
    EXPECT_EQ(&cdrv, rt.variables().find("cdrv1"));
    EXPECT_EQ(rt.get("Cdrv1").str(), "C:\\DATA\\");
    EXPECT_TRUE(rt.has("v9999"));
    EXPECT_FALSE(rt.has("V10000"));
    EXPECT_TRUE(rt.get("NOSUCH").isNil());
    rt.set("cdrv1", Value::text("D:\\"));
    EXPECT_EQ(cdrv.str(), "D:\\");
    EXPECT_EQ(rt.variables().names().front(), "CDRV1");  // as first written
}

TEST(Variables, CompiledExpressionsSeeChangesMadeFromCpp) {
    Runtime rt;
    rt.set("CSAY22", Value::integer(31000, 10));
    Expression e = Expression::compile(rt, "CSAY22 * 2");
    EXPECT_EQ(e.eval().intValue(), 62000);
    rt.set("CSAY22", Value::integer(100, 10));
    EXPECT_EQ(e.eval().intValue(), 200);
}

TEST(Functions, OtherSubsystemsAddTheirOwn) {
    Runtime rt;
    int recno = 41;
    rt.functions().add("RecNo", [&](Runtime&, Args&) { return Value::integer(++recno); });
    EXPECT_EQ(resultLine(evaluate(rt, "recno() + RECNO()")), "N\t85");
    // Replacing a function reaches expressions compiled before.
    Expression e = Expression::compile(rt, "RECNO()");
    rt.functions().add("RECNO", [](Runtime&, Args&) { return Value::integer(7); });
    EXPECT_EQ(e.eval().intValue(), 7);
    // Arguments left out are NIL; count() is what the call wrote.
    rt.functions().add("ARGS", [](Runtime&, Args& a) {
        return Value::text(std::to_string(a.count()) + (a[1].isNil() ? "nil" : "set") + (a[5].isNil() ? "" : "?"));
    });
    EXPECT_EQ(resultLine(evaluate(rt, "ARGS(1,,3)")), "C\t\"3nil\"");
}

TEST(Clock, DateTimeAndSecondsReadTheRuntimesClock) {
    ports::ManualClock clock;
    clock.t.jdn = dateFromYmd(2022, 3, 5);
    clock.t.secondsOfDay = 10 * 3600 + 15 * 60 + 32.257;
    Runtime rt(&clock);
    EXPECT_EQ(resultLine(evaluate(rt, "DATE()")), "D\t20220305");
    EXPECT_EQ(resultLine(evaluate(rt, "DTOC(DATE())")), "C\t\"05/03/2022\"");
    EXPECT_EQ(resultLine(evaluate(rt, "TIME()")), "C\t\"10:15:32\"");
    EXPECT_EQ(resultLine(evaluate(rt, "SECONDS()")), "N\t36932.26");
    clock.sleepMs(60 * 1000);
    EXPECT_EQ(resultLine(evaluate(rt, "LEFT(TIME(), 5)")), "C\t\"10:16\"");
}

TEST(Functions, LibraryCornersTheSystemRelies) {
    Runtime rt;
    const struct {
        const char* expr;
        const char* line;
    } cases[] = {
        {"alltrim(\"  70-1234  \")", "C\t\"70-1234\""},
        {"PADR(\"AB\", 5) + \"|\"", "C\t\"AB   |\""},
        {"PADL(12.5, 6, \"0\")", "C\t\"0012.5\""},
        {"STRTRAN(\"a.b.c.d\", \".\", \"-\", 2, 1)", "C\t\"a.b-c.d\""},
        {"STUFF(\"ABCDEF\", 2, 3, \"xy\")", "C\t\"AxyEF\""},
        {"AT(\"1\", \"1\")", "N\t1"},
        {"STRZERO(42, 10)", "C\t\"0000000042\""},
        {"VAL(\"7.00\")", "N\t7.00"},
        {"CTOD(\"29/02/2023\")", "D\tEMPTY"},
        {"DTOS(CTOD(\"05/03/24\"))", "C\t\"20240305\""},
        {"CMONTH(STOD(\"20220305\")) + \" \" + CDOW(STOD(\"20220305\"))", "C\t\"March Saturday\""},
        {"MAX(STOD(\"20220101\"), STOD(\"20211231\"))", "D\t20220101"},
        {"EMPTY(\"  \") .AND. EMPTY(0) .AND. EMPTY(STOD(\"\"))", "L\t.T."},
        {"UPPER(\"abc\" + CHR(161))", "C\t\"ABC\xA1\""},  // Thai bytes have no case
        {"LEN(REPLICATE(CHR(0), 3))", "N\t3"},
        {"SUBSTR(\"2022-03-05\", 6, 2)", "C\t\"03\""},
    };
    for (const auto& c : cases) EXPECT_EQ(resultLine(evaluate(rt, c.expr)), c.line) << c.expr;
}

// Results the reference runtime gives, where ours once differed or could: a remainder
// and MOD() by zero give a result in a program whose error handler substitutes 0 for a
// zero divisor (the remainder 0, MOD() its first argument as it was); STUFF() from
// position 0 inserts at the front; VAL() of a text beginning "-." keeps room for its sign;
// a date with "@E" is day-month-year in the current separators and century; a negative
// number with "@)" puts its parenthesis in the first column, slid right over blanks only
// (a literal or a "*" or "$" fill stops it).
TEST(Functions, ResultsAsTheReferenceGivesThem) {
    Runtime rt;  // the default hook substitutes 0 for a zero divisor, as the system's does
    const struct {
        const char* expr;
        const char* line;
    } cases[] = {
        {"STR(7 % 0)", "C\t\"         0\""},
        {"STR(-7.25 % 0)", "C\t\"         0\""},
        {"STR(MOD(7, 0))", "C\t\"         7\""},
        {"STR(MOD(-7.25, 0))", "C\t\"        -7.25\""},
        {"STUFF(\"ABCDEF\", 0, 2, \"xy\")", "C\t\"xyCDEF\""},
        {"STUFF(\"ABCDEF\", 0, 0, \"xy\")", "C\t\"xyABCDEF\""},
        {"STUFF(\"ABCDEF\", 0, 10, \"xy\")", "C\t\"xy\""},
        {"STUFF(\"ABCDEF\", 0, -1, \"xy\")", "C\t\"xy\""},
        {"STUFF(\"ABCDEF\", -1, 2, \"xy\")", "C\t\"ABCDEFxy\""},
        {"STUFF(\"ABCDEF\", 1, 2, \"xy\")", "C\t\"xyCDEF\""},
        {"STR(VAL(\"-.5\"))", "C\t\"-0.5\""},
        {"STR(VAL(\"-.25x\"))", "C\t\"-0.250\""},
        {"STR(VAL(\" -.5\"))", "C\t\"-0.5\""},
        {"VAL(\"-.5\") * 2", "N\t-1.0"},
        {"STR(VAL(\"-.\"))", "C\t\" 0\""},
        {"STR(VAL(\"-.0\"))", "C\t\"0.0\""},
        {"STR(VAL(\"-5.5\"))", "C\t\"-5.5\""},
        {"TRANSFORM(STOD(\"19901214\"), \"@E\")", "C\t\"14/12/1990\""},
        {"TRANSFORM(-12345, \"@) *[99*999]\")", "C\t\"([ 12345])\""},
        {"TRANSFORM(-12345, \"@) *999*999]\")", "C\t\"* (12345])\""},
        {"TRANSFORM(-12345, \"@) *9$9*999]\")", "C\t\"*($12345])\""},
        {"TRANSFORM(-5, \"@) *[*9\")", "C\t\"([*5)\""},
        {"TRANSFORM(-10, \"@)Z $###,##9.99\")", "C\t\"$    (10.00)\""},
        {"TRANSFORM(-5, \"***9\")", "C\t\"**-5\""},
    };
    for (const auto& c : cases) EXPECT_EQ(resultLine(evaluate(rt, c.expr)), c.line) << c.expr;

    // Other date formats keep their separators and the century setting.
    rt.settings.setDateFormat("yyyy-mm-dd");
    EXPECT_EQ(resultLine(evaluate(rt, "TRANSFORM(STOD(\"19901214\"), \"@E\")")), "C\t\"14-12-1990\"");
    rt.settings.setDateFormat("yy.mm.dd");
    EXPECT_EQ(resultLine(evaluate(rt, "TRANSFORM(STOD(\"19901214\"), \"@E\")")), "C\t\"14.12.90\"");
}

}  // namespace
