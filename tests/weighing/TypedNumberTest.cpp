// A typed number read through its field's picture: what stands, and what is refused
// rather than read as the digits it begins with.
#include <gtest/gtest.h>

#include "weighing/TypedNumber.h"

namespace weighing {
namespace {

TEST(TypedNumber, TakesOnlyWhatThePictureAllows) {
    const store::FieldDef price{"PRICE", 'N', 12, 4, 0}, weight{"W1", 'N', 6, 0, 0};
    struct Case {
        const char* typed;
        const char* picture;
        const store::FieldDef& field;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"31000", "", weight, 31000},
        {" 31000 ", "", weight, 31000},
        {"31,000", "", weight, 31000},
        {"1,234.5", "999,999.99", price, 1234.5},
        {"-500", "999,999.99", price, -500},
        {"12.", "999,999.99", price, 12},
        {"", "999,999.99", price, 0},  // a field emptied is 0
        {"31 000", "", weight, std::nullopt},
        {"3l000", "", weight, std::nullopt},
        {"1e3", "", weight, std::nullopt},
        {"abc", "999,999.99", price, std::nullopt},
        {"7,5", "999.99", price, std::nullopt},
        {"31,00", "", weight, std::nullopt},
        {",100", "", weight, std::nullopt},
        {"1,000.000,5", "999,999.99", price, std::nullopt},
        {"350.125", "999,999.99", price, std::nullopt},  // more decimals than shown
        {"1234567", "", weight, std::nullopt},           // more digits than the field holds
        {"-", "999,999.99", price, std::nullopt},
        {".", "999,999.99", price, std::nullopt},
        {"350.125", "@Z 999,999.9999", price, 350.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' through '" + c.picture + "'");
        std::optional<xbase::Value> v = typedNumber(c.typed, c.picture, c.field);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) EXPECT_EQ(v->num(), *c.value);
    }
}

}  // namespace
}  // namespace weighing
