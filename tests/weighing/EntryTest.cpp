// The weighing entry on a real site: weigh-in then weigh-out, one-step weighing with the
// recorded tare, and the checks of the save in their order.
#include "WeighingFixture.h"

#include "xbase/Dates.h"

namespace weighing::testing {
namespace {

TEST_F(WeighingTest, WeighInThenWeighOutCompletesOneRecord) {
    // 8 * 3600 + 15 * 60 + 30 is 29730 seconds of the day, which the saved record must give back
    // as TMIN "08:15:30".
    site.clock.t.secondsOfDay = 8 * 3600 + 15 * 60 + 30;
    weighIn("70-1234", 31000);
    // After the weigh-in is saved the screen is back to browsing, showing that record with its
    // in-ticket and in-weight but no out or net weight yet.
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(session().statusCaption(), "IN PROCESS");
    EXPECT_EQ(var("CSAY19"), "0000000001");
    EXPECT_EQ(num("CSAY22"), 31000);
    EXPECT_EQ(num("CSAY26"), 0) << "a record in process shows no weight out";
    EXPECT_EQ(num("CSAY27"), 0) << "nor a net weight";

    // Exactly 9 * 3600 seconds, expected below as TMOUT "09:00:00", so the in and out times of one
    // record can be told apart.
    site.clock.t.secondsOfDay = 9 * 3600;
    // Both a first weighing and a weigh-out start with Step::WeighOut; typing a truck that is in
    // process is what keeps the entry in the weigh-out step.
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(session().step(), Step::WeighOut) << "the truck in process is taken up, not weighed in again";
    EXPECT_EQ(var("CSAY23"), "0000000001") << "preview of the out-ticket";
    EXPECT_TRUE(session().enabled(Button::ReadOut));
    EXPECT_FALSE(session().enabled(Button::ReadIn));
    EXPECT_FALSE(session().enabled(Button::Save)) << "SAVE waits for a weight";
    // The out weight on scale 1 gives NET = 31000 - 12500 = 18500; reading it is also what enables
    // SAVE.
    weigh(2, 12500);
    EXPECT_TRUE(session().enabled(Button::Save));
    EXPECT_EQ(num("NET"), 18500);
    ASSERT_TRUE(session().PROGETU());
    EXPECT_EQ(session().statusCaption(), "COMPLETED");

    // The weigh-out completes the weigh-in's record rather than appending one, so the table still
    // holds a single record, now with STAT "2".
    auto w = openTable("WData");
    ASSERT_EQ(w->recCount(), 1u);
    w->goTo(1);
    EXPECT_EQ(w->get("STAT").str(), "2");
    EXPECT_EQ(w->get("TRUCK").str().substr(0, 8), "70-1234 ");
    EXPECT_EQ(w->get("TICKET1").str(), "0000000001");
    EXPECT_EQ(w->get("TICKET2").str(), "0000000001");
    EXPECT_EQ(w->get("TMIN").str(), "08:15:30");
    EXPECT_EQ(w->get("TMOUT").str(), "09:00:00");
    EXPECT_EQ(w->get("W1").num(), 31000);
    EXPECT_EQ(w->get("W2").num(), 12500);
    EXPECT_EQ(w->get("CARTYPE").str(), "T01       ");
    EXPECT_EQ(w->get("FACTOR").str(), "2");
    EXPECT_EQ(w->get("PRICE").num(), 250) << "the product's price per ton";
    EXPECT_EQ(w->get("RATE").num(), 1000);
    EXPECT_EQ(w->get("VAT_R").num(), 7);
    EXPECT_EQ(w->get("STAFF").str(), "ADMIN ");
    EXPECT_EQ(w->get("SCALEIN").num(), 1);
    EXPECT_EQ(w->get("SCALEOUT").num(), 1);
    // Both consec rows are expected to begin with "2" once ticket "0000000001" has been issued for
    // the in-ticket and the out-ticket.
    auto c = openTable("consec");
    c->goTo(1);
    EXPECT_EQ(c->get("CODE").str().substr(0, 2), "2 ");
    c->goTo(2);
    EXPECT_EQ(c->get("CODE").str().substr(0, 2), "2 ");
}

// The second entry, for a new truck, is read and then cancelled: the screen goes back to the
// record shown before it, 70-1234, the table still holds only the weigh-in, and the screen may
// close.
TEST_F(WeighingTest, CancelledEntryWritesNothingAndShowsTheRecordBefore) {
    weighIn("70-1234", 31000);
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "NEW-1"));
    weigh(1, 9000);
    session().cancel();
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1234");
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
    EXPECT_TRUE(session().mayClose());
}

TEST_F(WeighingTest, OneStepWithRecordedTare) {
    // Both settings are written before the first session() call, so the session exists with method
    // "3" when its buttons are checked.
    cx().setText("CMETHOD", "3");
    cx().setText("LMETHOD", "3");
    session();
    EXPECT_TRUE(session().enabled(Button::OneStep));
    EXPECT_TRUE(session().enabled(Button::TwoStep)) << "trucks in process are still weighed out";
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(session().step(), Step::OneStep);
    for (Button b : {Button::ReadIn, Button::TareIn, Button::ReadOut, Button::TareOut})
        EXPECT_TRUE(session().enabled(b));
    for (auto [f, code] :
         {std::pair{Field::Type, "T01"}, {Field::Company, "C01"}, {Field::Product, "P01"}, {Field::Subcon, "S01"}})
        ASSERT_TRUE(type(f, code));
    // GETTARE(2) fills the out weight from the truck's recorded tare of 12500 rather than from a
    // scale, so CSCALEOUT stays 0.
    ASSERT_TRUE(session().GETTARE(2));
    EXPECT_EQ(num("CSAY26"), 12500);
    EXPECT_EQ(num("CSCALEOUT"), 0) << "a tare is no scale reading";
    // The in weight is read on scale 2, giving NET = 30000 - 12500 = 17500.
    weigh(1, 30000, 2);
    EXPECT_EQ(num("NET"), 17500);
    ASSERT_TRUE(session().PROGETU());
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("STAT").str(), "2");
    EXPECT_EQ(w->get("TICKET1").str(), "0000000001");
    EXPECT_EQ(w->get("TICKET2").str(), "0000000001");
    // One-step records only the scale of its last reading, here 2 as SCALEOUT.
    EXPECT_EQ(w->get("SCALEIN").num(), 0) << "one-step leaves the in-scale 0";
    EXPECT_EQ(w->get("SCALEOUT").num(), 2) << "the scale of the last reading";
}

// Without the zero-tare switch, a truck with no earlier weighing is refused for one-step and the
// entry ends; with CTRKTARE3 "1" the same truck is accepted and a tare of 0 is taken.
TEST_F(WeighingTest, OneStepOfATruckWithoutHistory) {
    cx().setText("CMETHOD", "3");
    cx().setText("LMETHOD", "3");
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "UNKNOWN"));
    EXPECT_EQ(site.ui.lastText(), "TRUCK HISTORY NOT FOUND !");
    EXPECT_EQ(site.ui.shown.back().title, "  WEIGHING TRUCK PROCESS");
    EXPECT_EQ(session().step(), Step::Browsing) << "the entry ends";

    // With the zero-tare switch the truck may be weighed, and "T" gives 0.
    cx().setText("CTRKTARE3", "1");
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "UNKNOWN"));
    EXPECT_EQ(session().step(), Step::OneStep);
    ASSERT_TRUE(session().GETTARE(1));
    EXPECT_EQ(num("CSAY22"), 0);
    EXPECT_TRUE(session().enabled(Button::Save));
    // Each code field is cleared with the pick list closed without a choice (nullopt), and the
    // codes are then put straight into the screen variables so the save sees complete codes.
    for (Field f : {Field::Type, Field::Company, Field::Product, Field::Subcon}) {
        picker.answers.push_back(std::nullopt);
        session().setFieldText(f, "");
    }
    cx().rt().set("CSAY02", Value::text("T01"));
    cx().rt().set("CSAY04", Value::text("C01"));
    cx().rt().set("CSAY06", Value::text("P01"));
    cx().rt().set("CSAY07", Value::text("S01"));
    weigh(2, 8000);
    // With zero-tare the save goes through with the one reading of 8000 and a tare of 0.
    EXPECT_TRUE(session().PROGETU()) << "no weight is required with zero-tare";
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
}

// The weight rule of the save, step by step.
TEST_F(WeighingTest, WeightRuleOfTheSave) {
    // Each case sets the site's switches, runs one entry on 70-1234 with up to two readings, and
    // states whether the save must write a record.
    struct Case {
        const char* what;
        int step;  // 1 weigh-in, 4 one-step
        std::int64_t w1, w2;
        const char* zeroTare;
        bool trustee;
        bool saved;
    };
    const Case cases[] = {
        {"weigh-in with 0", 1, 0, 0, "0", false, false},
        {"weigh-in with a weight", 1, 15000, 0, "0", false, true},
        {"one-step with one weight", 4, 30000, 0, "0", false, false},
        {"one-step with one weight, zero-tare", 4, 30000, 0, "1", false, true},
        {"one-step with one weight, right 14", 4, 30000, 0, "0", true, true},
        {"one-step with both", 4, 30000, 12000, "0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the session makes the next session() build a new one that reads this case's
        // settings.
        s_.reset();
        site.ui.shown.clear();
        cx().setText("CTRKTARE3", c.zeroTare);
        // The trustee case gets all rights; the others get 14 blanks.
        cx().setText("CTRUSTEE", c.trustee ? core::allRights() : std::string(14, ' '));
        cx().setText("CMETHOD", c.step == 4 ? "3" : "1");
        cx().setText("LMETHOD", "13");
        // The record count before the entry; a saved case must add exactly one.
        std::uint32_t before = openTable("WData")->recCount();
        session().PROADD(c.step == 4 ? Step::OneStep : Step::WeighOut);
        ASSERT_TRUE(type(Field::Truck, "70-1234"));
        ASSERT_TRUE(type(Field::Type, "T01"));
        ASSERT_TRUE(type(Field::Company, "C01"));
        ASSERT_TRUE(type(Field::Product, "P01"));
        ASSERT_TRUE(type(Field::Subcon, "S01"));
        // A zero weight in a case means that reading is never taken, not that 0 is read.
        if (c.w1) weigh(1, c.w1);
        if (c.w2) weigh(2, c.w2);
        bool saved = session().PROGETU();
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(openTable("WData")->recCount(), before + (c.saved ? 1 : 0));
        bool shownError = !site.ui.shown.empty() && site.ui.shown.front().text == "WEIGHT ERROR !";
        // The error shows whenever no second weight was read, the entry is a one-step or has no
        // first weight, and zero-tare is off. For example, "one-step with one weight, right 14"
        // shows the error and is still saved, while "weigh-in with a weight" shows none.
        EXPECT_EQ(shownError, c.w2 == 0 && (c.step == 4 || c.w1 == 0) && std::string(c.zeroTare) != "1");
        EXPECT_EQ(session().step(), Step::Browsing) << "saved or refused, the entry ends";
        // The saved weigh-in is deleted so that 70-1234 is not in process for the next case; the
        // delete asks a question, answered Yes, and needs the rights set here.
        if (c.saved && c.step == 1) {
            // The weigh-in must not stay in process for the next case: the saved record
            // is the one shown, deleted.
            site.ui.answers = {true};
            cx().setText("CTRUSTEE", core::allRights());
            session().PRODEL();
            ASSERT_TRUE(session().wdata().deleted());
        }
    }
}

// A blanked product code refuses the save with "INCOMPLETED ENTRY !" but leaves the weigh-out step
// open, so the code can be typed and the save repeated.
TEST_F(WeighingTest, IncompleteEntryKeepsTheEntryOpen) {
    weighIn("70-1234", 31000);
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    cx().rt().set("CSAY06", Value::text(std::string(10, ' ')));
    weigh(2, 12000);
    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), "INCOMPLETED ENTRY !");
    EXPECT_EQ(site.ui.shown.back().title, "  TRUCK WEIGHING PROCESS");
    EXPECT_EQ(session().step(), Step::WeighOut) << "the entry stays open";
    EXPECT_TRUE(type(Field::Product, "P02"));
    EXPECT_TRUE(session().PROGETU());
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("PRODUCT").str(), "P02       ");
}

// A weigh-in saves with only truck and weight: STAT "1" and a blank CARTYPE.
TEST_F(WeighingTest, WeighInNeedsNoCodes) {
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "NO-CODES"));
    weigh(1, 15000);
    EXPECT_TRUE(session().PROGETU());
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("STAT").str(), "1");
    EXPECT_EQ(w->get("CARTYPE").str(), std::string(10, ' '));
}

// A record in process that is marked deleted blocks its truck: typing it shows "MARKED DELETE
// RECORD !" and the entry ends without a new record.
TEST_F(WeighingTest, DeletedRecordInProcessBlocksTheTruck) {
    weighIn("70-1234", 31000);
    site.ui.answers.push_back(true);
    session().PRODEL();
    EXPECT_EQ(session().statusCaption(), "DELETED");
    session().PROADD(Step::WeighOut);
    EXPECT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(site.ui.lastText(), "MARKED DELETE RECORD !");
    EXPECT_EQ(site.ui.shown.back().title, "  WEIGHING TRUCK PROCESS");
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
}

TEST_F(WeighingTest, WeighOutOpensOnlyTheCodesOfVOut) {
    weighIn("70-1234", 31000);
    // With CCONDOUT "13" the weigh-out expects Type and Product open and Company and Subcon
    // closed; Truck and W2 stay closed in any case.
    cx().setText("CCONDOUT", "13");
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_TRUE(session().fieldOpen(Field::Type));
    EXPECT_FALSE(session().fieldOpen(Field::Company));
    EXPECT_TRUE(session().fieldOpen(Field::Product));
    EXPECT_FALSE(session().fieldOpen(Field::Subcon));
    EXPECT_FALSE(session().fieldOpen(Field::Truck));
    EXPECT_TRUE(session().fieldOpen(Field::AdjW1));
    EXPECT_FALSE(session().fieldOpen(Field::W2)) << "weights come only from W and T";
    EXPECT_TRUE(session().fieldHighlighted(Field::Type));
}

TEST_F(WeighingTest, RealTimeTakesTheTimeOfTheSave) {
    cx().setText("CREALT", "1");
    // 8 * 3600 is shown as "08:00:00" when the truck is typed.
    site.clock.t.secondsOfDay = 8 * 3600;
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(var("CSAY21"), "08:00:00");
    weigh(1, 31000);
    // The save comes 125 seconds later and one day on; with CREALT "1" the record takes the save's
    // time, 8 * 3600 + 125 = 28925 seconds, or "08:02:05", and the save's day.
    site.clock.t.secondsOfDay = 8 * 3600 + 125;
    site.clock.t.jdn += 1;
    ASSERT_TRUE(session().PROGETU());
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("TMIN").str(), "08:02:05");
    EXPECT_EQ(w->get("DAYIN").jdn(), site.clock.t.jdn);
}

TEST_F(WeighingTest, TruckDefaultsFillEmptyCodes) {
    cx().setText("CCARIN", "1");
    // REMARKS lists default codes in the order type, company, product and subcon, separated by
    // commas; here the product item is empty.
    add("TruckDT", {{"CODE", Value::text("80-5555")}, {"REMARKS", Value::text("T01,C01,,S01")}});
    // The leading blank makes the first item " T01", which fills no type code.
    add("TruckDT", {{"CODE", Value::text("80-6666")}, {"REMARKS", Value::text(" T01,C01,P01,S01")}});
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "80-5555"));
    EXPECT_EQ(var("CSAY02"), "T01       ");
    EXPECT_EQ(var("CSAY11").substr(0, 9), "TEN WHEEL");
    EXPECT_EQ(var("CSAY03"), "2") << "the type's pricing factor";
    EXPECT_EQ(var("CSAY04"), "C01       ");
    EXPECT_EQ(var("CSAY06"), std::string(10, ' ')) << "an empty item fills nothing";
    EXPECT_EQ(var("CSAY07"), "S01       ");
    session().cancel();

    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "80-6666"));
    EXPECT_EQ(var("CSAY02"), std::string(10, ' ')) << "an item with a leading blank fills nothing";
    EXPECT_EQ(var("CSAY04"), "C01       ");
    EXPECT_EQ(var("CSAY06"), "P01       ");
}

TEST_F(WeighingTest, ProcessCheckWithLockTwoDiscardsTheWeighOut) {
    // Settings 7 to 11 name the checked value NET, the range 0 to 30000, the message and a lock of
    // 2; a net of 45000 - 12000 = 33000 is out of range.
    cx().setText("CCOND7", "NET");
    cx().setText("CCOND8", "0");
    cx().setText("CCOND9", "30000");
    cx().setText("CCOND10", "'NET WEIGHT OVER 30 TONS'");
    cx().setText("CCOND11", "2");
    weighIn("70-1234", 45000);
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    weigh(2, 12000);
    // With lock 2 the save is refused with the message and the entry ends, leaving the record in
    // process with STAT "1".
    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), "NET WEIGHT OVER 30 TONS");
    EXPECT_EQ(site.ui.shown.back().title, "  PROCESS CONDITION");
    EXPECT_EQ(session().step(), Step::Browsing);
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("STAT").str(), "1") << "still in process";

    // Lock 1 asks; Yes lets the save go on. Within limits nothing is asked.
    cx().setText("CCOND11", "1");
    // The session is reopened after the lock changes to 1, so the next entry runs with it.
    reopen();
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    weigh(2, 12000);
    // The operator answers Yes to the question lock 1 asks, so the save goes on.
    site.ui.answers.push_back(true);
    EXPECT_TRUE(session().PROGETU());
    EXPECT_EQ(site.ui.shown.back().kind, "yesno");
}

TEST_F(WeighingTest, UnknownCodeOpensThePickList) {
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    // nullopt scripts the list as closed without a choice: the check fails and the typed "c0" is
    // kept as "C0".
    picker.answers.push_back(std::nullopt);
    EXPECT_FALSE(type(Field::Company, "c0"));
    EXPECT_EQ(var("CSAY04"), "C0        ") << "what was typed, upper case, is put back";
    ASSERT_EQ(picker.asked.size(), 1u);
    EXPECT_EQ(picker.asked[0].first, 1);
    picker.answers.push_back("C02");
    EXPECT_TRUE(type(Field::Company, "c0"));
    EXPECT_EQ(var("CSAY04"), "C02       ");
    EXPECT_EQ(var("CSAY12").substr(0, 14), "SECOND COMPANY");
    // Typing the full code "c01" finds it directly, so no list is asked and the count stays 2.
    EXPECT_TRUE(type(Field::Company, "c01")) << "an exact code needs no list";
    EXPECT_EQ(picker.asked.size(), 2u);
}

TEST_F(WeighingTest, FactorAndTaxCaseAcceptOnlyTheirValues) {
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    // Factor takes only certain values: "5", a blank and "A" are refused, while "4" is taken and
    // turns the price caption to "PRICE/TRIP".
    for (const char* bad : {"5", " ", "A"}) EXPECT_FALSE(type(Field::Factor, bad)) << bad;
    EXPECT_TRUE(type(Field::Factor, "4"));
    EXPECT_EQ(session().priceCaption(), "PRICE/TRIP");
    EXPECT_FALSE(type(Field::VatCase, "X"));
    // Lower-case "n" is taken and stored upper case.
    EXPECT_TRUE(type(Field::VatCase, "n"));
    EXPECT_EQ(var("CSAY05"), "N");
}

TEST_F(WeighingTest, InProcessPickerFillsTheTruckNumber) {
    session().PROADD(Step::WeighOut);
    // With no truck in process, GTARE reports "OUT OF DATA !" and the InProcess button turns off.
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(site.ui.lastText(), "OUT OF DATA !");
    EXPECT_FALSE(session().enabled(Button::InProcess));
    session().cancel();

    // 80-9999 weighs out: it leaves the list.
    ASSERT_NO_FATAL_FAILURE(twoInProcessOneCompleted());

    // The list walks the trucks in process in truck-number order and skips the completed one.
    session().PROADD(Step::WeighOut);
    // Scripts the in-process picker to choose 90-0001.
    inProcess.truck = "90-0001";
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(inProcess.shown, 1);
    EXPECT_EQ(inProcess.passed, (std::vector<std::string>{"70-1234", "90-0001"}));
    EXPECT_EQ(inProcess.headings, (std::vector<std::string>{" NUMBER", " TRUCK No.", " DATE", " TIME", "WEIGHT "}));
    EXPECT_EQ(var("CSAY01").substr(0, 8), "90-0001 ");
    EXPECT_EQ(session().wdata().order(), 2) << "browsing goes on in order 2";
    EXPECT_FALSE(session().enabled(Button::InProcess));
    ASSERT_TRUE(session().fieldExit(Field::Truck));
    EXPECT_EQ(session().step(), Step::WeighOut);
    EXPECT_EQ(num("CSAY22"), 15000);
    session().cancel();

    // Closed without a choice: the truck number stays blank.
    session().PROADD(Step::WeighOut);
    // "NONE" scripts the picker to close without a choice: both trucks were still listed, but the
    // truck field stays 20 blanks.
    inProcess.truck = "NONE";
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(inProcess.passed.size(), 2u);
    EXPECT_EQ(var("CSAY01"), std::string(20, ' '));
    EXPECT_EQ(session().wdata().order(), 2);
}

TEST_F(WeighingTest, ResponseLineGoesToTheScalePort) {
    cx().setText("CRESPOND", "Y");
    site.clock.t.secondsOfDay = 8 * 3600 + 15 * 60 + 30;
    // The line below expects the day written before the month.
    site.clock.t.jdn = xbase::dateFromYmd(2022, 3, 5);
    weighIn("70-1234", 12340);
    std::string sent = site.serial.line("COM1").written;
    // The line names the in-ticket, the truck, the date and the time, followed by the weight in Kg
    // and CR LF.
    EXPECT_EQ(sent, "Truck In,0000000001,Truck No.70-1234,date:05/03/2022,Time:08:15:30, 12340Kg.\r\n");
}

}  // namespace
}  // namespace weighing::testing
