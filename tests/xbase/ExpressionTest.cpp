// The expression language: precedence, short-circuit, the comparisons of the system's
// conventions, compile-time folding, errors and their substitution, and how names reach
// working variables and table fields.
#include <gtest/gtest.h>

#include <map>

#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/FieldProvider.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

using namespace xbase;

namespace {

// Gives the same TYPE<TAB>text form that tsdb eval prints, without the trailing newline.
std::string eval(Runtime& rt, const char* text) { return resultLine(evaluate(rt, text)); }

// Returns the Error that evaluate throws. If nothing is thrown, it records a non-fatal failure and
// returns a default Error so the test goes on.
Error errorOf(Runtime& rt, const char* text) {
    try {
        evaluate(rt, text);
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << text << " did not fail";
    return Error();
}

struct Case {
    const char* expr;
    const char* line;  // as tsdb eval prints it
};

// Each case is evaluated on its own, and a thrown Error becomes a failure that names the
// expression. All cases share rt, so an assignment in one case is seen by the later ones.
void expectAll(Runtime& rt, std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(eval(rt, c.expr), c.line) << c.expr;
        } catch (const Error& e) {
            ADD_FAILURE() << c.expr << ": " << ERRORMESSAGE(e);
        }
    }
}

TEST(Expression, PrecedenceAndAssociativity) {
    Runtime rt;
    // Worked through: 1 + 2 * 3 / 4 - 2 ** 2 ^ 3 is 1 + 1.5 - (2**2)^3 = 1 + 1.5 - 64 = -61.50.
    // Right associativity would have given 2^8 = 256. Power results carry two decimals even from
    // integer operands.
    expectAll(rt, {
                      {"1 + 2 * 3", "N\t7"},
                      {"10 - 2 - 3", "N\t5"},
                      {"2 ** 2 ^ 3", "N\t64.00"},  // power is left-associative
                      {"-2 ** 2", "N\t4.00"},      // unary minus binds tighter than power
                      {"1 + 2 * 3 / 4 - 2 ** 2 ^ 3", "N\t-61.50"},
                      {"! \"\" $ \"XE\"", "L\t.T."},  // .NOT. is looser than the comparisons
                      {"!.F. .AND. .F.", "L\t.F."},   // and tighter than .AND.
                      {"1 = 1 .OR. 1 = 2 .AND. .F.", "L\t.T."},
                      {"\"A\" $ \"ABC\" = .T.", "L\t.T."},
                  });
    // = is looser than $: "B" = ("A" $ "ABC") compares a text with a logical.
    EXPECT_EQ(*errorOf(rt, "\"B\" = \"A\" $ \"ABC\"").subCode, 1071);
}

TEST(Expression, NonExactAndExactTextComparison) {
    Runtime rt;
    // Non-exact = is true when the left text starts with the right one. So "ABC" = "" is .T. but
    // "" = "ABC" is .F. The ordering operators follow the same rule: "AAA" > "AA" is .F. because
    // the texts match over the right one's length. != is the negation.
    expectAll(rt, {
                      {"\"ABC\" = \"A\"", "L\t.T."},
                      {"\"A\" = \"ABC\"", "L\t.F."},
                      {"\"ABC\" = \"\"", "L\t.T."},
                      {"\"\" = \"ABC\"", "L\t.F."},
                      {"\"ABC\" == \"A\"", "L\t.F."},
                      {"\"ABC\" == \"ABC\"", "L\t.T."},
                      {"\"ABC \" = \"ABC\"", "L\t.T."},
                      {"\"ABC\" = \"ABC \"", "L\t.F."},
                      {"\"AAA\" > \"AA\"", "L\t.F."},
                      {"\"AAA\" >= \"AA\"", "L\t.T."},
                      {"\"ABCD\" != \"ABC\"", "L\t.F."},
                      {"CHR(150) < CHR(200)", "L\t.T."},  // bytes compare unsigned
                  });
    // With exact on, = needs the whole text to match, ignoring trailing blanks, while == still
    // counts them.
    rt.settings.exact = true;
    expectAll(rt, {
                      {"\"ABC\" = \"A\"", "L\t.F."},
                      {"\"ABC\" = \"ABC  \"", "L\t.T."},
                      {"\"ABC\" = \"\"", "L\t.F."},
                      {"\"A\" == \"A \"", "L\t.F."},
                  });
}

TEST(Expression, DivisionByZeroGivesZeroUnderTheDefaultHandler) {
    Runtime rt;
    // The default handler substitutes 0 for a zero divisor. In 5 + 1/0 evaluation continues with
    // the 0, giving 5. MOD(7, 0) yields its first argument, 7.
    expectAll(rt, {{"1/0", "N\t0"}, {"10 % 0", "N\t0"}, {"5 + 1/0", "N\t5"}, {"MOD(7, 0)", "N\t7"}});
    // Without substitution the error object carries what the error handler reports.
    rt.setErrorHook(&Runtime::raiseEveryError);
    // Under raiseEveryError the error is thrown instead. Its args hold the two operands of the
    // division.
    Error e = errorOf(rt, "1/0");
    EXPECT_EQ(e.genCode, EG_ZERODIV);
    EXPECT_EQ(*e.subCode, 1340);
    EXPECT_EQ(e.operation, "/");
    ASSERT_TRUE(e.args);
    EXPECT_EQ(e.args->size(), 2u);
    EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1340  Zero divisor: /");
}

TEST(Expression, ErrorHookDecidesSubstitutableErrors) {
    Runtime rt;
    int calls = 0;
    // The hook sees substitutable errors. A returned Value becomes the result of the failing
    // operation, and nullopt lets the error be raised.
    rt.setErrorHook([&](const Error& e) -> std::optional<Value> {
        ++calls;
        if (e.genCode == EG_ARG) return Value::text("?");
        return std::nullopt;
    });
    // 1 + "A" is an argument error, so the hook's "?" replaces the whole sum and the result is
    // text.
    EXPECT_EQ(eval(rt, "1 + \"A\""), "C\t\"?\"");
    EXPECT_EQ(calls, 1);
    // A non-logical condition is not substitutable: the hook is not asked.
    Error e = errorOf(rt, "1 .AND. 1 = 1");
    // A numeric left operand of .AND. with a non-literal right one fails with 1066 and
    // canSubstitute false, so calls stays at 1.
    EXPECT_EQ(*e.subCode, 1066);
    EXPECT_FALSE(e.canSubstitute);
    EXPECT_EQ(calls, 1);
}

TEST(Expression, ArgumentErrorMessageText) {
    Runtime rt;
    Error e = errorOf(rt, "1 + NIL");
    EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1081  Argument error: +");
    EXPECT_EQ(std::string(e.what()), "Error BASE/1081  Argument error: +");
    e = errorOf(rt, "SUBSTR(10, 1)");
    EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1110  Argument error: SUBSTR");
    e.osCode = 32;
    e.subCode.reset();
    e.filename = "WDATA.DBF";
    EXPECT_EQ(ERRORMESSAGE(e), "(DOS Error 32) BASE/???  Argument error: WDATA.DBF");
}

TEST(Expression, AndOrShortCircuitAndReturnTheRightOperandAsItIs) {
    Runtime rt;
    rt.set("N", Value::integer(0));
    // The left operand decides: .F. .AND. and .T. .OR. skip the right one, and IIF evaluates only
    // the chosen branch, so N is still 0 afterwards. When the right operand does run, its value is
    // returned unchanged, for example 1 or "X".
    expectAll(rt, {
                      {".F. .AND. (N := N + 1) > 0", "L\t.F."},
                      {".T. .OR. (N := N + 1) > 0", "L\t.T."},
                      {"IIF(.T., 1, N := N + 1)", "N\t1"},
                      {"N", "N\t0"},  // none of the right operands ran
                      {".T. .AND. 1", "N\t1"},
                      {".F. .OR. \"X\"", "C\t\"X\""},
                      {"\"x\" .AND. .F.", "L\t.F."},  // a logical literal on the right decides when compiling
                      {"\"x\" .OR. .F.", "C\t\"x\""},
                  });
}

TEST(Expression, IntegerLiteralArithmeticIsFoldedLikeTheRuntimesCompiler) {
    Runtime rt;
    rt.set("N4", Value::integer(4));
    rt.set("N2", Value::integer(2));
    // Integer literal arithmetic that divides exactly is folded to an integer: 4/2 and (2+2)/2
    // print as 2 with no decimals. N4/N2 is computed at run time and gets decimals (2.00). 4/3 is
    // not exact (1.33), and MOD() is a call, so its result has decimals too.
    expectAll(rt, {
                      {"STR(4/2)", "C\t\"         2\""},
                      {"STR(N4/N2)", "C\t\"         2.00\""},
                      {"STR((2+2)/2)", "C\t\"         2\""},
                      {"STR(4/3)", "C\t\"         1.33\""},
                      {"STR(-3 % 3)", "C\t\"         0\""},
                      {"STR(MOD(4,2))", "C\t\"         0.00\""},
                      {"STR(-5000000000)", "C\t\"         -5000000000\""},
                  });
    rt.setErrorHook(&Runtime::raiseEveryError);
    // The zero divisor is only met at evaluation, so the raise-every hook throws 1340.
    EXPECT_EQ(*errorOf(rt, "STR(4/0)").subCode, 1340);  // never folded
}

TEST(Expression, CompiledOnceEvaluatedWithCurrentValues) {
    Runtime rt;
    rt.set("W1", Value::integer(31000));
    rt.set("W2", Value::integer(12500));
    // Compiled once. Each eval reads the variables' current values, and names match without regard
    // to letter case.
    Expression e = Expression::compile(rt, "ABS(W1 - W2)");
    EXPECT_EQ(resultLine(e.eval()), "N\t18500");
    rt.set("w2", Value::integer(30000));  // names without regard to letter case
    EXPECT_EQ(resultLine(e.eval()), "N\t1000");
    // A name that does not exist yet binds when it first exists.
    Expression later = Expression::compile(rt, "LATER + 1");
    // Compiling succeeds although LATER does not exist. Evaluating it before it is set throws
    // 1003, and the lambda hands back that subCode.
    EXPECT_EQ(
        *[&] {
            try {
                later.eval();
            } catch (const Error& err) {
                return err.subCode;
            }
            return std::optional<int>();
        }(),
        1003);
    rt.set("LATER", Value::integer(1));
    EXPECT_EQ(resultLine(later.eval()), "N\t2");
}

TEST(Expression, AssignmentsAndListsWorkOnWorkingVariables) {
    Runtime rt;
    // The cases run in order on one runtime. The list returns its last value, 10. X++ yields 6 and
    // leaves 7, and --X yields 6. M->X := "a" then replaces the number with a text.
    expectAll(rt, {
                      {"(X := 5, X * 2)", "N\t10"},
                      {"X += 1", "N\t6"},
                      {"X++", "N\t6"},
                      {"X", "N\t7"},
                      {"--X", "N\t6"},
                      {"M->X := \"a\"", "C\t\"a\""},
                      {"M->X", "C\t\"a\""},
                  });
    // Lower-case x finds the variable that M->X assigned.
    EXPECT_EQ(rt.get("x").str(), "a");
}

TEST(Expression, MacroCompilesATextAtRunTime) {
    Runtime rt;
    rt.set("F", Value::text("1 + 2"));
    // &F compiles F's text when evaluated, giving 3. &( ) compiles a computed text, here "2*3".
    // TYPE("F") reports the variable's own type, not the macro result.
    expectAll(rt, {{"&F", "N\t3"}, {"&(\"2\" + \"*3\")", "N\t6"}, {"TYPE(\"F\")", "C\t\"C\""}});
    // A text that names itself cannot recurse without end.
    rt.set("LOOP", Value::text("&LOOP"));
    // A macro whose text expands to itself is stopped with a complexity error instead of
    // recursing.
    Error e = errorOf(rt, "&LOOP");
    EXPECT_EQ(e.genCode, EG_COMPLEXITY);
}

// The report values are arrays in working variables: cSum[1], cDName[3], LEN(cTot).
TEST(Expression, ArraysAreReadByOneBasedSubscripts) {
    Runtime rt;
    // newArray(1) makes a one-element array holding NIL, which cTab[2][1] and LEN(cTab[2]) show.
    rt.set("cSum", rt.newArray({Value::integer(10), Value::number(20.5, 2), Value::text("X")}));
    rt.set("cTab", rt.newArray({rt.newArray({Value::integer(1), Value::integer(2)}), rt.newArray(1)}));
    rt.set("nSlot", Value::integer(2));
    expectAll(rt, {
                      {"cSum[1]", "N\t10"},
                      {"cSum[nSlot]", "N\t20.50"},
                      {"cSum[nSlot + 1] + [Y]", "C\t\"XY\""},  // [ after an operator opens a text
                      {"cSum[1.9]", "N\t10"},                  // the index is taken toward zero
                      {"cSum[ 3 ]", "C\t\"X\""},
                      {"LEN(cSum)", "N\t3"},
                      {"LEN(cSum[3])", "N\t1"},
                      {"cTab[1][2]", "N\t2"},
                      {"cTab[1, 2]", "N\t2"},
                      {"cTab[2][1]", "U\tNIL"},
                      {"LEN(cTab[2])", "N\t1"},
                      {"VALTYPE(cSum)", "C\t\"A\""},
                      {"TYPE(\"cSum\")", "C\t\"A\""},
                      {"EMPTY(cSum)", "L\t.F."},
                      {"cSum == cSum", "L\t.T."},
                      {"cSum == cTab", "L\t.F."},
                      {"[AB] + 'C'", "C\t\"ABC\""},  // a text in brackets where an operand starts
                      {"LEN([ABC])", "N\t3"},
                  });
    // A copy of an array value is the same array: a change shows through the variable.
    Value copy = rt.get("cSum");
    // copy shares the array with cSum, so writing its first element changes what cSum[1] reads.
    copy.elements()[0] = Value::integer(99);
    EXPECT_EQ(eval(rt, "cSum[1]"), "N\t99");
}

TEST(Expression, ArrayIndexOutsideTheArrayIsTheBoundError) {
    Runtime rt;
    // Even a hook that substitutes everything does not hide a bound error.
    rt.setErrorHook([](const Error&) -> std::optional<Value> { return Value::integer(0); });
    // Forty NIL elements: 1 to 40 are valid, and 0, 41, -1 and 0.5 (taken toward zero to 0) are
    // outside. The error is not substitutable, so it is thrown despite the hook.
    rt.set("cSum", rt.newArray(40));
    for (const char* text : {"cSum[0]", "cSum[41]", "cSum[-1]", "cSum[0.5]"}) {
        Error e = errorOf(rt, text);
        EXPECT_EQ(e.genCode, EG_BOUND) << text;
        EXPECT_EQ(*e.subCode, 1132) << text;
        EXPECT_FALSE(e.canSubstitute) << text;
        EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1132  Bound error: array access") << text;
        ASSERT_TRUE(e.args.has_value());
        EXPECT_EQ(e.args->size(), 2u) << text;
    }
    EXPECT_EQ(eval(rt, "cSum[40]"), "U\tNIL");

    // Subscripting what is not an array, or by what is not a number, is an argument error.
    Runtime plain;
    // plain keeps the default hook. Subscripting a number or a quoted text, or indexing by a text,
    // is argument error 1068.
    plain.set("cSum", plain.newArray(2));
    plain.set("nNet", Value::integer(5));
    for (const char* text : {"nNet[1]", "cSum['1']", "'ABC'[1]"}) {
        Error e = errorOf(plain, text);
        EXPECT_EQ(e.genCode, EG_ARG) << text;
        EXPECT_EQ(*e.subCode, 1068) << text;
        EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1068  Argument error: array access") << text;
    }
    // Unbalanced or empty brackets and assignment to an element are rejected when compiling, with
    // 1449.
    for (const char* text : {"cSum[1", "cSum[]", "cSum]", "cSum[1] := 2"}) {
        try {
            Expression::compile(plain, text);
            ADD_FAILURE() << text << " compiled";
        } catch (const Error& e) {
            EXPECT_EQ(*e.subCode, 1449) << text;
        }
    }
}

TEST(Expression, TypeReportsWithoutFailing) {
    Runtime rt;
    rt.set("S", Value::text("x"));
    // TYPE() evaluates its text without raising. It gives "U" for an unknown name, "UE" for a
    // syntax or run-time error, and "UI" for an undefined function.
    expectAll(rt, {
                      {"TYPE(\"S\")", "C\t\"C\""},
                      {"TYPE(\"1 + 1\")", "C\t\"N\""},
                      {"TYPE(\"NOSUCH\")", "C\t\"U\""},
                      {"TYPE(\"1 +\")", "C\t\"UE\""},
                      {"TYPE(\"1 + 'a'\")", "C\t\"UE\""},
                      {"TYPE(\"NOFUNC(1)\")", "C\t\"UI\""},
                      {"VALTYPE(DATE())", "C\t\"D\""},
                  });
}

TEST(Expression, CompileErrors) {
    Runtime rt;
    const struct {
        const char* text;
        int subCode;
    } cases[] = {
        {"1 +", 1449}, {"(1", 1449},  {"\"open", 1449}, {"1 2", 1449},       {"", 1449},         {"F(", 1449},
        {"@x", 1449},  {"a->", 1449}, {"5 := 1", 1449}, {"NOFUNC(1)", 1001}, {"IIF(.T.)", 1449},
    };
    // Unknown functions fail at compile time with 1001, unlike unknown variables, which fail only
    // when evaluated. A wrong argument count, as in IIF(.T.), is a syntax error.
    for (const auto& c : cases) {
        try {
            Expression::compile(rt, c.text);
            ADD_FAILURE() << c.text << " compiled";
        } catch (const Error& e) {
            EXPECT_EQ(*e.subCode, c.subCode) << c.text;
        }
    }
}

TEST(Expression, NestingBeyondTheLimitIsAClearError) {
    Runtime rt;
    rt.set("X", Value::integer(1));
    // Three deep inputs: 100000 parentheses, 100000 negations, and X followed by 5000 "+X" terms.
    // Each must fail at compile time with 1450 rather than exhaust the stack.
    for (std::string text :
         {std::string(100000, '(') + "1" + std::string(100000, ')'), std::string(100000, '!') + ".T.", [] {
              std::string s = "X";
              for (int i = 0; i < 5000; ++i) s += "+X";
              return s;
          }()}) {
        try {
            Expression::compile(rt, text);
            ADD_FAILURE() << "compiled";
        } catch (const Error& e) {
            EXPECT_EQ(e.genCode, EG_COMPLEXITY);
            EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1450  Expression nested too deeply: &");
        }
    }
    // Just below the limit still works.
    std::string ok = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(resultLine(evaluate(rt, ok)), "N\t1");
}

TEST(Expression, TextsHaveALengthLimit) {
    Runtime rt;
    // With a 1000-byte limit, REPLICATE("ab", 501) makes 1002 bytes, SPACE(600) + SPACE(600) makes
    // 1200, and PADL pads to 2000. All overflow, while exactly 1000 is allowed.
    rt.maxStringLength = 1000;
    rt.setErrorHook(&Runtime::raiseEveryError);
    EXPECT_EQ(errorOf(rt, "REPLICATE(\"ab\", 501)").genCode, EG_STROVERFLOW);
    EXPECT_EQ(errorOf(rt, "SPACE(1001)").genCode, EG_STROVERFLOW);
    EXPECT_EQ(errorOf(rt, "SPACE(600) + SPACE(600)").genCode, EG_STROVERFLOW);
    EXPECT_EQ(errorOf(rt, "PADL(\"x\", 2000)").genCode, EG_STROVERFLOW);
    EXPECT_EQ(resultLine(evaluate(rt, "LEN(SPACE(1000))")), "N\t1000");
}

// Two tables: WDATA (selected, area 1) and PRODUCT (area 2).
class Tables : public FieldProvider {
public:
    // Table name, then field name, then value. Keys are upper case because readField upper-cases
    // both lookups.
    std::map<std::string, std::map<std::string, Value>> areas{
        {"WDATA", {{"TRUCK", Value::text("70-1234")}, {"W1", Value::integer(31000, 6)}, {"NET", Value::integer(7, 6)}}},
        {"PRODUCT", {{"PRICE_T", Value::number(250.0, 7, 2)}}}};
    // The current area, read when a name has no alias.
    std::string selected = "WDATA";
    int reads = 0;

    // An empty alias means the selected table, and "1" and "2" name the two areas by number. An
    // unknown table or field returns false. The FieldCache is not used.
    bool readField(std::string_view alias, std::string_view name, FieldCache&, Value& out) override {
        ++reads;
        std::string a = alias.empty() ? selected : upperAscii(alias);
        if (a == "1") a = "WDATA";
        if (a == "2") a = "PRODUCT";
        auto t = areas.find(a);
        if (t == areas.end()) return false;
        auto f = t->second.find(upperAscii(name));
        if (f == t->second.end()) return false;
        out = f->second;
        return true;
    }
    // Used for alias->( ) to switch areas. It records the current area as 1 or 2 in previous, and
    // refuses unknown names without changing anything.
    bool selectForEval(std::string_view alias, int& previous) override {
        std::string a = upperAscii(alias);
        if (!areas.count(a)) return false;
        previous = selected == "WDATA" ? 1 : 2;
        selected = a;
        return true;
    }
    // Maps the number saved by selectForEval back to its table.
    void restoreArea(int previous) override { selected = previous == 1 ? "WDATA" : "PRODUCT"; }
};

TEST(Expression, NamesReachFieldsBeforeWorkingVariables) {
    Runtime rt;
    Tables t;
    rt.setFieldProvider(&t);
    rt.set("NET", Value::integer(99));
    rt.set("CUNIT", Value::text("sqm"));
    // W1 times PRICE_T is 31000 * 250 = 7750000.00. A bare NET gives the field's 7, not the
    // variable's 99.
    expectAll(rt, {
                      {"WDATA->TRUCK", "C\t\"70-1234\""},
                      {"wdata->w1 * product->price_t", "N\t7750000.00"},
                      {"NET", "N\t7"},          // the selected table's field wins
                      {"M->NET", "N\t99"},      // M-> always means the working variable
                      {"CUNIT", "C\t\"sqm\""},  // no such field: the working variable
                      {"PRODUCT->(PRICE_T)", "N\t250.00"},
                      {"1->TRUCK", "C\t\"70-1234\""},
                      {"(\"PRODUCT\")->PRICE_T", "N\t250.00"},
                      {"FIELD->TRUCK", "C\t\"70-1234\""},
                  });
    // The alias->( ) case switched to PRODUCT and must have restored WDATA.
    EXPECT_EQ(t.selected, "WDATA");  // alias->( ) gave the area back
}

TEST(Expression, AliasErrors) {
    Runtime rt;
    Tables t;
    rt.setFieldProvider(&t);
    rt.setErrorHook(&Runtime::raiseEveryError);
    Error e = errorOf(rt, "NOTHERE->TRUCK");
    EXPECT_EQ(e.genCode, EG_NOALIAS);
    EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1002  Alias does not exist: NOTHERE");
    e = errorOf(rt, "PRODUCT->NOFIELD");
    EXPECT_EQ(e.genCode, EG_NOVAR);
    EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1003  Variable does not exist: NOFIELD");
    EXPECT_EQ(errorOf(rt, "UNKNOWNNAME").genCode, EG_NOVAR);
    // An alias expression that yields NIL is error 1065.
    EXPECT_EQ(*errorOf(rt, "(NIL)->TRUCK").subCode, 1065);
    // The area is given back when the expression inside fails.
    errorOf(rt, "PRODUCT->(PRICE_T + \"x\")");
    // Even though PRICE_T + "x" failed inside PRODUCT->( ), the area is WDATA again.
    EXPECT_EQ(t.selected, "WDATA");
    // Without tables, a numbered area still evaluates its expression.
    Runtime bare;
    // A runtime with no field provider still evaluates a numbered area's expression.
    EXPECT_EQ(resultLine(evaluate(bare, "200->(1)")), "N\t1");
}

}  // namespace
