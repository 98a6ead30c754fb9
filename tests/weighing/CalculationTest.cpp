#include <gtest/gtest.h>

#include "weighing/Calculation.h"
#include "xbase/Expression.h"
#include "xbase/Runtime.h"

using weighing::CalcInput;
using weighing::deriveFigures;
using xbase::Value;

namespace {

// STR() of a figure as a script would print it: value, width and decimals together.
std::string str(xbase::Runtime& rt, const Value& v) {
    rt.set("X__", v);
    return xbase::evaluate(rt, "LTRIM(STR(X__))").str();
}

CalcInput example() {
    CalcInput in;
    in.w1 = Value::integer(31000, 6);
    in.w2 = Value::integer(12500, 6);
    in.netCounts = true;
    in.factor = "2";
    in.rate = Value::number(1000, 6, 3);
    in.adjW1 = Value::number(-500, 7, 4);
    in.adjW2 = Value::number(0, 7, 4);
    in.price = Value::number(250, 7, 4);
    in.adjM = Value::number(0, 7, 4);
    in.vatRate = Value::number(7, 7, 2);
    in.vatCase = "Y";
    return in;
}

TEST(Calculation, TheWorkedExampleInBothTaxCases) {
    xbase::Runtime rt;
    CalcInput in = example();
    auto f = deriveFigures(rt, in);
    EXPECT_EQ(f.net.num(), 18500);
    EXPECT_EQ(str(rt, f.unit), "18.000");
    EXPECT_EQ(f.qty.num(), 18);
    EXPECT_EQ(str(rt, f.amount), "4500.00");
    // Adjustment 3 is a field of 4 decimals, and a sum keeps the larger count.
    EXPECT_EQ(str(rt, f.total), "4500.0000");
    EXPECT_EQ(str(rt, f.amvat), "315.00");
    EXPECT_EQ(str(rt, f.gtotal), "4815.0000");

    in.vatCase = "N";
    f = deriveFigures(rt, in);
    EXPECT_EQ(str(rt, f.gtotal), "4500.0000");  // amount plus an adjustment of 4 decimals
    EXPECT_EQ(str(rt, f.amvat), "294.39");
    EXPECT_DOUBLE_EQ(f.total.num(), 4205.61);
}

TEST(Calculation, EdgeCases) {
    xbase::Runtime rt;
    // A rate of 0: the net weight plus adjustment 1, not rounded.
    CalcInput in = example();
    in.rate = Value::integer(0);
    in.adjW1 = Value::number(0.12345, 7, 5);
    auto f = deriveFigures(rt, in);
    EXPECT_DOUBLE_EQ(f.unit.num(), 18500.12345);

    // Factor 4: the amount is the price whatever the weights, also on a weigh-in.
    in = example();
    in.factor = "4";
    in.price = Value::number(1500, 7, 4);
    in.netCounts = false;
    f = deriveFigures(rt, in);
    EXPECT_EQ(f.net.num(), 0);
    EXPECT_EQ(f.amount.num(), 1500);

    // Factor 0: no amount.
    in = example();
    in.factor = "0";
    EXPECT_EQ(deriveFigures(rt, in).amount.num(), 0);

    // Tax rate 0 with tax case N takes the exclusive branch: no tax, grand total = total.
    in = example();
    in.vatCase = "N";
    in.vatRate = Value::integer(0);
    f = deriveFigures(rt, in);
    EXPECT_EQ(f.amvat.num(), 0);
    EXPECT_EQ(f.gtotal.num(), f.total.num());

    // UnitDec 0, factor 2: 18,500 kg is 18.5 t, rounded half away from zero to 19.
    in = example();
    in.adjW1 = Value::integer(0);
    in.unitDec = 0;
    EXPECT_EQ(deriveFigures(rt, in).unit.num(), 19);

    // A tax rate of -100 with tax included divides by zero: the amount of tax is 0.
    in = example();
    in.vatCase = "N";
    in.vatRate = Value::integer(-100);
    EXPECT_EQ(deriveFigures(rt, in).amvat.num(), 0);
}

TEST(Calculation, FiguresAreWorkingVariables) {
    xbase::Runtime rt;
    weighing::publishFigures(rt, deriveFigures(rt, example()));
    EXPECT_EQ(xbase::evaluate(rt, "TRANSFORM(GTOTAL,'999,999.99')").str(), "  4,815.00");
    EXPECT_EQ(xbase::evaluate(rt, "NET").num(), 18500);
}

}  // namespace
