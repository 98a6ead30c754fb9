// Two workstations taking up the same truck: only the first save completes the weighing;
// the other is refused without drawing a ticket number.
#include "WeighingFixture.h"

#include "core/Startup.h"

namespace weighing::testing {
namespace {

class TwoStationsTest : public WeighingTest {
protected:
    TwoStationsTest() {
        core::readConfiguration(other.cx, site.ini, nullptr);
        other.cx.setText("CUSER", "OTHER");
        other.cx.setText("CTRUSTEE", core::allRights());
        otherPorts.weights = &otherReader;
    }
    testsupport::TestContext other;
    ScriptedReader otherReader;
    WeighingPorts otherPorts;

    // The other station takes the truck up for the given step and saves a weight read on
    // the given scale.
    void otherSaves(WeighingSession& second, const char* truck, Step step, std::int64_t kg, int scale) {
        second.PROADD(Step::WeighOut);
        second.setFieldText(Field::Truck, truck);
        ASSERT_TRUE(second.fieldExit(Field::Truck));
        ASSERT_EQ(second.step(), step);
        otherReader.results.push_back(ReadResult{kg, scale});
        second.READW(step == Step::WeighIn ? 1 : 2);
        ASSERT_TRUE(second.PROGETU());
    }
};

TEST_F(TwoStationsTest, OnlyOneStationCompletesATruckInProcess) {
    weighIn("70-1234", 31000);
    WeighingSession second(other.cx, otherPorts);
    ASSERT_TRUE(second.open());

    // Both take the truck up for weigh-out.
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    ASSERT_NO_FATAL_FAILURE(otherSaves(second, "70-1234", Step::WeighOut, 12000, 2));

    weigh(2, 11000);
    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), kAlreadyOut);
    EXPECT_EQ(session().step(), Step::Browsing);

    auto w = openTable("WData");
    ASSERT_EQ(w->recCount(), 1u);
    w->goTo(1);
    EXPECT_EQ(w->get("W2").num(), 12000) << "the first save stands";
    EXPECT_EQ(w->get("STAFF").str(), "OTHER ");
    auto c = openTable("consec");
    c->goTo(2);
    EXPECT_EQ(c->get("CODE").str().substr(0, 2), "2 ") << "the refused save drew no number";
}

TEST_F(TwoStationsTest, ASecondWeighInOfTheSameTruckIsRefused) {
    WeighingSession second(other.cx, otherPorts);
    ASSERT_TRUE(second.open());
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    ASSERT_NO_FATAL_FAILURE(otherSaves(second, "70-1234", Step::WeighIn, 30000, 1));

    weigh(1, 31000);
    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), kAlreadyIn);
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
}

}  // namespace
}  // namespace weighing::testing
