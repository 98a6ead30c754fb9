// The system's own rounding helpers, and the weight and amount arithmetic of a weighing
// written as the formulas a site would write, through the runtime's ROUND and operators.
#include <gtest/gtest.h>

#include "xbase/Expression.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"

using namespace xbase;

namespace {

std::string text(Runtime& rt, const std::string& expr) { return resultText(evaluate(rt, expr)); }

TEST(Calculation, XroundRoundsUpFromJustBelowAHalf) {
    Runtime rt;
    const struct {
        const char* expr;
        const char* result;
    } cases[] = {
        {"XROUND(2.675, 2)", "2.68"},    {"XROUND(1.2349996, 3)", "1.235"}, {"XROUND(1.2349, 3)", "1.235"},
        {"XROUND(1.23449, 3)", "1.234"}, {"XROUND(18.5, 0)", "19"},         {"XROUND(12345, -2)", "12300"},
        {"XROUND(-2.675, 2)", "-2.67"},  // the integer part truncates toward zero
        {"XROUND(0, 2)", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(rt, c.expr), c.result) << c.expr;
}

TEST(Calculation, ZeroPadsToAFixedWidth) {
    Runtime rt;
    const struct {
        const char* expr;
        const char* result;
    } cases[] = {
        {"ZERO(7, 2)", "07"},
        {"ZERO(13, 2)", "13"},
        {"ZERO(123, 2)", "**"},
        {"ZERO(0, 3)", "000"},
        {"ZERO(7.6, 2)", "08"},
        {"ZERO(5, 0)", ""},
        {"\"TSound\" + ZERO(3, 2) + \".wav\"", "TSound03.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(rt, c.expr), c.result) << c.expr;
}

// W1 31 000, W2 12 500, factor "2" (rate 1000), adjustment 1 -500, price 250, tax 7 %.
TEST(Calculation, WeighingAmountsThroughFormulas) {
    Runtime rt;
    rt.set("W1", evaluate(rt, "31000"));
    rt.set("W2", evaluate(rt, "12500"));
    rt.set("ADJ1", evaluate(rt, "-500"));
    rt.set("RATE", evaluate(rt, "1000"));
    rt.set("PRICE", evaluate(rt, "250"));
    rt.set("VAT", evaluate(rt, "7"));
    const struct {
        const char* expr;
        const char* result;
    } cases[] = {
        {"NET := ABS(W1 - W2)", "18500"},
        {"UNIT := ROUND((NET + ADJ1) / RATE, 3)", "18.000"},
        {"QTY := UNIT + 0", "18.000"},
        {"AMOUNT := ROUND(QTY * PRICE, 2)", "4500.00"},
        // Tax added.
        {"AMVAT := ROUND(AMOUNT * VAT / 100, 2)", "315.00"},
        {"AMOUNT + AMVAT", "4815.00"},
        // Tax included.
        {"AMVAT := ROUND(AMOUNT * VAT / (100 + VAT), 2)", "294.39"},
        {"AMOUNT - AMVAT", "4205.61"},
        // Zero decimals of quantities: 18.5 rounds half away from zero.
        {"ROUND(NET / RATE, 0)", "19"},
        {"TRANSFORM(AMOUNT, \"999,999,999.99\")", "      4,500.00"},
        {"1 / 0", "0"},  // a division by zero anywhere gives 0
    };
    for (const auto& c : cases) EXPECT_EQ(text(rt, c.expr), c.result) << c.expr;
}

// The ticket-line formula of the speed benchmark on its first record, as the reference
// runtime prints it.
TEST(Calculation, TicketLineOfAWeighing) {
    Runtime rt;
    rt.set("W1", Value::integer(29339, 6));  // N6 fields
    rt.set("W2", Value::integer(26689, 6));
    rt.set("DAYIN", evaluate(rt, "STOD(\"20220101\")"));
    EXPECT_EQ(text(rt, "TRANSFORM(W1,'999,999')+' Kg.'+DTOC(DAYIN)+STR(ABS(W1-W2)/1000,10,3)"),
              " 29,339 Kg.01/01/2022     2.650");
}

}  // namespace
