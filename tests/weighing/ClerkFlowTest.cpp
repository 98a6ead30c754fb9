// What the clerk's keyboard flow asks of the session: the trucks on site and the pick of
// one for its weigh-out, Escape's question, the message of a save, and the figures that
// wait for the weight out.
#include "WeighingFixture.h"
#include "weighing/WeighingLists.h"

namespace weighing::testing {
namespace {

TEST_F(WeighingTest, TheOnSiteListShowsTrucksInProcessAndPicksOneForItsWeighOut) {
    twoInProcessOneCompleted();
    ui::RecordList* list = session().onSiteList();
    ASSERT_NE(list, nullptr);
    list->refresh();
    std::vector<std::string> trucks;
    for (const ui::ListRow& r : list->visible()) trucks.push_back(r.cells[0]);
    EXPECT_EQ(trucks, (std::vector<std::string>{"70-1234", "90-0001"})) << "in process only, by truck";
    EXPECT_EQ(list->visible()[0].cells[3], "31000") << "with the weight in";

    // Moving in the list leaves the record the screen shows alone.
    const std::uint32_t shown = session().wdata().recno();
    list->down();
    EXPECT_EQ(session().wdata().recno(), shown);
    EXPECT_EQ(list->visible()[static_cast<std::size_t>(list->rowPos())].cells[0], "90-0001");

    ASSERT_TRUE(session().pickOnSite());
    EXPECT_EQ(session().step(), Step::WeighOut);
    EXPECT_EQ(var("CSAY01").substr(0, 8), "90-0001 ");
    EXPECT_EQ(num("CSAY22"), 15000) << "the weigh-in record is taken up";
    EXPECT_TRUE(session().enabled(Button::ReadOut));
    weigh(2, 6000);
    ASSERT_TRUE(session().PROGETU());
    session().refreshOnSite();
    ASSERT_EQ(list->visible().size(), 1u) << "a weighed-out truck leaves the list";
    EXPECT_EQ(list->visible()[0].cells[0], "70-1234");
}

TEST_F(WeighingTest, PickingFromTheOnSiteListNeedsATruckAndATwoStepEntry) {
    ui::RecordList* list = session().onSiteList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(session().pickOnSite()) << "nobody on site";
    EXPECT_EQ(session().step(), Step::Browsing);

    weighIn("70-1234", 31000);
    list->refresh();
    session().PROADD(Step::OneStep);
    EXPECT_FALSE(session().pickOnSite()) << "a one-step entry takes no truck in process";
    EXPECT_EQ(session().step(), Step::OneStep);
    session().cancel();
    // During a two-step entry whose truck is not typed yet, the pick fills it in.
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(session().pickOnSite());
    EXPECT_EQ(session().step(), Step::WeighOut);
    EXPECT_FALSE(session().pickOnSite()) << "the truck number is taken already";
}

TEST_F(WeighingTest, EscapeAsksBeforeTheEntryIsDropped) {
    EXPECT_FALSE(session().cancelAsked()) << "nothing to cancel while browsing";
    EXPECT_TRUE(site.ui.shown.empty());
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    site.ui.answers = {false};
    EXPECT_FALSE(session().cancelAsked());
    EXPECT_EQ(session().step(), Step::WeighIn);
    ASSERT_EQ(site.ui.shown.back().kind, "yesno");
    EXPECT_EQ(site.ui.shown.back().text, kCancelQuestion);
    site.ui.answers = {true};
    EXPECT_TRUE(session().cancelAsked());
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(openTable("WData")->recCount(), 0u);
}

TEST_F(WeighingTest, ASaveSaysWhatItSaved) {
    EXPECT_EQ(session().takeNotice(), std::nullopt);
    weighIn("70-1234", 31000);
    EXPECT_EQ(session().takeNotice(), "SAVED  TRUCK 70-1234  TICKET 0000000001  IN PROCESS");
    EXPECT_EQ(session().takeNotice(), std::nullopt) << "said once";
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    session().cancel();
    EXPECT_EQ(session().takeNotice(), std::nullopt) << "a cancel saves nothing";
    complete("80-9999", 20000, 8000);
    EXPECT_EQ(session().takeNotice(), "SAVED  TRUCK 80-9999  TICKET 0000000001  COMPLETED");
}

TEST_F(WeighingTest, FiguresWaitForTheWeightOut) {
    weighIn("70-1234", 31000);
    EXPECT_FALSE(session().outFiguresPending());
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_TRUE(session().outFiguresPending());
    for (const char* v : {kNet, kUnit, kQty, kAmount, kTotal, kAmVat, kGTotal})
        EXPECT_EQ(session().displayText(v), "") << v;
    EXPECT_EQ(session().displayText(Field::W1), "31000") << "the weight in stands";
    weigh(2, 12500);
    EXPECT_FALSE(session().outFiguresPending());
    EXPECT_NE(session().displayText(kNet).find("18,500"), std::string::npos);
    ASSERT_TRUE(session().PROGETU());

    // A one-step weighing: the same until its weight out is read, even after the weight in.
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    weigh(1, 30000);
    EXPECT_EQ(session().displayText(kNet), "");
    weigh(2, 12500);
    EXPECT_NE(session().displayText(kNet).find("17,500"), std::string::npos);
    session().cancel();
    EXPECT_FALSE(session().outFiguresPending());
}

// One site, both methods: a truck weighed in under the two-step method is weighed out
// after the site took up one-step weighing, beside a one-step truck; a one-step weighing
// of the truck in process is refused and leaves nothing behind.
TEST_F(WeighingTest, OneSiteWeighsBothWaysAndATruckInProcessIsAlwaysWeighedOut) {
    cx().setText("LMETHOD", "13");
    cx().setText("CMETHOD", "1");
    weighIn("90-0001", 15000);
    EXPECT_FALSE(session().enabled(Button::OneStep));

    cx().setText("CMETHOD", "3");  // as the settings editor leaves it
    reopen();
    EXPECT_TRUE(session().enabled(Button::OneStep));
    EXPECT_TRUE(session().enabled(Button::TwoStep));

    // One-step of the truck in process: refused, the entry ends, nothing written.
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "90-0001"));
    EXPECT_EQ(site.ui.lastText(), kInProcessOneStep);
    EXPECT_EQ(site.ui.shown.back().title, "  WEIGHING TRUCK PROCESS");
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(openTable("WData")->recCount(), 1u);

    // A one-step truck (its tare recorded) beside it.
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    ASSERT_EQ(session().step(), Step::OneStep);
    for (auto [f, code] :
         {std::pair{Field::Type, "T01"}, {Field::Company, "C01"}, {Field::Product, "P01"}, {Field::Subcon, "S01"}})
        ASSERT_TRUE(type(f, code));
    ASSERT_TRUE(session().GETTARE(2));
    weigh(1, 30000);
    ASSERT_TRUE(session().PROGETU());

    // The truck in process, picked from the trucks on site, weighed out.
    ASSERT_NE(session().onSiteList(), nullptr);
    session().onSiteList()->refresh();
    ASSERT_TRUE(session().pickOnSite());
    ASSERT_EQ(session().step(), Step::WeighOut);
    weigh(2, 6000);
    ASSERT_TRUE(session().PROGETU());

    auto w = openTable("WData");
    ASSERT_EQ(w->recCount(), 2u);
    struct Row {
        std::string truck, stat;
        double w1, w2;
    };
    std::vector<Row> rows;
    for (std::uint32_t r = 1; r <= 2; ++r) {
        w->goTo(r);
        rows.push_back(
            {w->get("TRUCK").str().substr(0, 7), w->get("STAT").str(), w->get("W1").num(), w->get("W2").num()});
    }
    EXPECT_EQ(rows[0].truck, "90-0001");
    EXPECT_EQ(rows[0].stat, "2") << "weighed out under the one-step method";
    EXPECT_EQ(rows[0].w2, 6000);
    EXPECT_EQ(rows[1].truck, "70-1234");
    EXPECT_EQ(rows[1].stat, "2");
    EXPECT_EQ(rows[1].w1, 30000);
    EXPECT_EQ(rows[1].w2, 12500);
}

}  // namespace
}  // namespace weighing::testing
