// The figures on the screen and the site's condition formulas: the worked example in both
// tax cases, the price formula, the levels of the condition pass, the user variables.
#include "WeighingFixture.h"
#include "xbase/Text.h"

namespace weighing::testing {
namespace {

// Adds two helpers to the weighing fixture: one sets up the worked weigh-out, the other reads a
// variable as the screen formats it.
class ConditionsTest : public WeighingTest {
protected:
    // A weigh-out of 31 000 in, 12 500 out, factor 2, price 250, adjustment 1 of -500.
    void workedExample(const char* vatCase) {
        // The weigh-in comes first, so the weigh-out below finds this truck in process and takes
        // 31 000 as its weight in.
        weighIn("70-1234", 31000);
        session().PROADD(Step::WeighOut);
        ASSERT_TRUE(type(Field::Truck, "70-1234"));
        // The tax case is typed before weighing, so the figures worked out when weight 2 is read
        // already follow it.
        ASSERT_TRUE(type(Field::VatCase, vatCase));
        ASSERT_TRUE(type(Field::AdjW1, "-500"));
        // Reading 12 500 on weight 2 completes the weigh-out, with the adjustment already typed.
        weigh(2, 12500);
    }
    // Unlike num and var, displayText gives the screen's formatted text, with padding and
    // thousands separators.
    std::string shown(const char* var) { return session().displayText(var); }
};

TEST_F(ConditionsTest, WorkedExampleTaxExcluded) {
    // "Y" is the tax-excluded case, where VAT is added on top of the amount.
    workedExample("Y");
    EXPECT_EQ(num("NET"), 18500);
    // Factor 2 prices per ton: a quantity of 18 at a price of 250 gives the AMOUNT of 4500.
    EXPECT_EQ(num("UNIT"), 18);
    EXPECT_EQ(num("QTY"), 18);
    EXPECT_EQ(num("AMOUNT"), 4500);
    EXPECT_EQ(num("TOTAL"), 4500);
    // 315 is 7% of 4500, and 4500 + 315 gives the GTOTAL of 4815.
    EXPECT_EQ(num("AMVAT"), 315);
    EXPECT_EQ(num("GTOTAL"), 4815);
    EXPECT_EQ(shown(kGTotal), "      4,815.00");
    EXPECT_EQ(shown(kNet), "         18,500");
    // PROGETU saves the weighing, so the checks after it read the figures as rebuilt from the
    // stored record.
    ASSERT_TRUE(session().PROGETU());
    // Shown again from the stored record, the figures are the same.
    EXPECT_EQ(num("GTOTAL"), 4815);
    EXPECT_EQ(num(kUnit), 18);
}

TEST_F(ConditionsTest, WorkedExampleTaxIncluded) {
    // "N" is the tax-included case, where the 4500 already holds the VAT.
    workedExample("N");
    EXPECT_EQ(num("GTOTAL"), 4500);
    // The VAT is taken out of the amount: 4500 × 7 / 107 = 294.39, which leaves 4500 − 294.39 =
    // 4205.61 as TOTAL.
    EXPECT_DOUBLE_EQ(num("AMVAT"), 294.39);
    EXPECT_DOUBLE_EQ(num("TOTAL"), 4205.61);
    EXPECT_EQ(shown(kAmVat), "        294.39");
}

TEST_F(ConditionsTest, WeighInShowsNoNetButATripPrice) {
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    ASSERT_TRUE(type(Field::Product, "P01"));
    ASSERT_TRUE(type(Field::Factor, "4"));
    // Choosing factor 4 fills in the product's trip price before any weight is read.
    EXPECT_EQ(num("CSAY16"), 1500) << "the product's price per trip";
    weigh(1, 30000);
    // Leaving W1 works out the figures again: with only one weight there is no net, yet the trip
    // price alone is the amount.
    session().fieldExit(Field::W1);
    EXPECT_EQ(num("NET"), 0);
    EXPECT_EQ(num("AMOUNT"), 1500);
}

TEST_F(ConditionsTest, PriceFormulaOverridesATypedPrice) {
    // A site price formula whose value, 99.5, replaces the 120 typed below, both on the screen and
    // in the saved PRICE field.
    cx().setText("CPRICE", "99.5");
    weighIn("70-1234", 31000);
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_TRUE(type(Field::Price, "120"));
    EXPECT_EQ(num("CSAY16"), 99.5);
    weigh(2, 11000);
    ASSERT_TRUE(session().PROGETU());
    // The table holds only this weighing, so it is record 1.
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("PRICE").num(), 99.5);
}

TEST_F(ConditionsTest, RemarkFormulasKeepWhatTheOperatorTypedAtOrPastTheField) {
    // CCOND1 fills remark 1 (CSAY08) from the truck number, and CCOND4 fills adjustment 1
    // (CSAY28).
    cx().setText("CCOND1", "'AUTO ' + ALLTRIM(CSAY01)");
    cx().setText("CCOND4", "-100");
    // Digit 1 in CCONDV marks formula 1 as one that keeps what the operator typed in its field;
    // the other digits leave their formulas as they were.
    cx().setText("CCONDV", "123456789");
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(var("CSAY08"), xbase::padTo("AUTO 70-1234", 20));
    ASSERT_TRUE(type(Field::Remark1, "TYPED"));
    EXPECT_EQ(var("CSAY08"), xbase::padTo("TYPED", 20)) << "level 1 keeps an open remark";
    ASSERT_TRUE(type(Field::Company, "C01"));
    EXPECT_EQ(var("CSAY08"), xbase::padTo("AUTO 70-1234", 20)) << "level 0 applies it again";

    // Without digit 1 in CCONDV the formula applies at every level.
    cx().setText("CCONDV", "23456789");
    // With digit 1 gone, typing in the remark field is overwritten by the formula as soon as the
    // field is left.
    ASSERT_TRUE(type(Field::Remark1, "TYPED"));
    EXPECT_EQ(var("CSAY08"), xbase::padTo("AUTO 70-1234", 20));

    // An adjustment formula applies whenever a field before it is left, not at its own.
    EXPECT_EQ(num("CSAY28"), -100);
    // -7 is put straight into the variable, to show which field exits bring the formula's -100
    // back.
    cx().rt().set("CSAY28", Value::integer(-7));
    ASSERT_TRUE(session().fieldExit(Field::AdjW1));
    EXPECT_EQ(num("CSAY28"), -7);
    // Remark 3 comes before adjustment 1, so leaving it applies CCOND4 again.
    ASSERT_TRUE(session().fieldExit(Field::Remark3));
    EXPECT_EQ(num("CSAY28"), -100);
}

TEST_F(ConditionsTest, UserVariablesSeeTheRecord) {
    // Each CPVARn formula fills CVARn, worked out with the saved WDATA record current: W1 of 31
    // 000 times 2 gives 62 000.
    cx().setText("CPVAR1", "WDATA->W1 * 2");
    cx().setText("CPVAR2", "'T' + CSAY19");
    weighIn("70-1234", 31000);
    EXPECT_EQ(num("CVAR1"), 62000);
    // CSAY19 holds 0000000001 for this first weighing, so the text formula gives "T0000000001".
    EXPECT_EQ(var("CVAR2"), "T0000000001");
}

TEST_F(ConditionsTest, UserVariablesOfBlankAndFailingFormulasAreZero) {
    // A text formula gives text, while a blank formula and a failing one both give 0; the 0
    // replaces the old text in CVAR2, and CVAR5, which has no formula, is 0 too.
    cx().setText("CPVAR1", "'A' + '%'");
    cx().setText("CPVAR2", "  ");
    cx().setText("CPVAR3", "10/0");
    cx().rt().set("CVAR2", xbase::Value::text("old"));
    weighIn("70-1234", 31000);
    EXPECT_EQ(var("CVAR1"), "A%");
    EXPECT_EQ(num("CVAR2"), 0);
    EXPECT_EQ(num("CVAR3"), 0);  // division by zero gives 0
    EXPECT_EQ(num("CVAR5"), 0);
}

TEST_F(ConditionsTest, FormulaOfTheWrongTypeIsARuntimeError) {
    // Adjustment 1 is numeric, so a text result is not turned into 0; fieldExit throws
    // xbase::Error instead.
    cx().setText("CCOND4", "'TEXT'");
    session().PROADD(Step::WeighOut);
    session().setFieldText(Field::Truck, "70-1234");
    EXPECT_THROW(session().fieldExit(Field::Truck), xbase::Error);
}

TEST_F(ConditionsTest, PricingFactorsSetCaptionsPriceAndRate) {
    struct Case {
        const char* factor;
        const char* priceCaption;
        const char* rateCaption;
        double price, rate;
    };
    // CUNIT names the unit used by factor 3, and it appears in that factor's captions.
    cx().setText("CUNIT", "sqm");
    const Case cases[] = {
        {"1", "PRICE/Kg.", "Kg./Kg.", 0.35, 1},  {"2", "PRICE/TON", "Kg./TON", 250, 1000},
        {"3", "PRICE/sqm", "Kg./sqm", 520, 1.5}, {"4", "PRICE/TRIP", "Kg./Kg.", 1500, 1},
        {"0", "PRICE", "Kg./Kg.", 0, 1},
    };
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "NEW-1"));
    ASSERT_TRUE(type(Field::Product, "P01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The price is cleared before each factor, so the product's price for that factor is
        // filled in.
        cx().rt().set("CSAY16", Value::integer(0));
        ASSERT_TRUE(type(Field::Factor, c.factor));
        EXPECT_EQ(session().priceCaption(), c.priceCaption);
        EXPECT_EQ(session().rateCaption(), c.rateCaption);
        EXPECT_DOUBLE_EQ(num("CSAY16"), c.price);
        // The rate is the number of kg per priced unit: 1000 for a ton, 1.5 for sqm, and 1
        // otherwise.
        EXPECT_DOUBLE_EQ(num("CSAY17"), c.rate);
    }
    // A typed price stays while the product is the one of the record... a new weighing
    // has none, so the product's price replaces it.
    cx().rt().set("CSAY16", Value::integer(77));
    // Choosing factor 2 again puts the product's price per ton, 250, in place of the typed 77.
    ASSERT_TRUE(type(Field::Factor, "2"));
    EXPECT_EQ(num("CSAY16"), 250);
}

}  // namespace
}  // namespace weighing::testing
