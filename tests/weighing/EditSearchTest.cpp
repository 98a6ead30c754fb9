// Editing with its audit records, deleting and recalling, find-next, and browsing with
// the RECORD caption.
#include "WeighingFixture.h"

#include <map>

#include "core/Rights.h"
#include "xbase/Text.h"

namespace weighing::testing {
namespace {

// Adds a reader of the Audit table, which saves write to when CAUDITR is "Y".
class EditSearchTest : public WeighingTest {
protected:
    struct AuditRow {
        std::string descrip, oldData, newData, ticket;
    };
    // Rows come back in record order from record 1. DESCRIP is trimmed, while the data and ticket
    // fields keep their stored padding.
    std::vector<AuditRow> auditRows() {
        std::vector<AuditRow> out;
        auto t = openTable("Audit");
        for (t->goTo(1); !t->eof(); t->skip(1))
            out.push_back({std::string(xbase::trimBlanks(t->get("DESCRIP").str())), t->get("OLDDATA").str(),
                           t->get("NEWDATA").str(), t->get("TICKET").str()});
        return out;
    }
};

TEST_F(EditSearchTest, EditingThePriceWritesExactlyOnePriceRecord) {
    cx().setText("CAUDITR", "Y");
    complete("70-1234", 31000, 12500);
    // PROEDIT opens the record shown after the save. Outside service mode the truck field stays
    // closed, while pricing fields and, given right 14, the weights open.
    session().PROEDIT();
    EXPECT_EQ(session().step(), Step::Edit);
    EXPECT_FALSE(session().fieldOpen(Field::Truck)) << "outside service mode";
    EXPECT_TRUE(session().fieldOpen(Field::Factor));
    EXPECT_TRUE(session().fieldOpen(Field::W2)) << "right 14 opens the weights";
    EXPECT_TRUE(session().fieldOpen(Field::AdjM));
    // The buttons for reading the scale, taking the tare and setting in-process are all off in an
    // edit, so a stored weight changes only by typing.
    for (Button b : {Button::ReadIn, Button::ReadOut, Button::TareIn, Button::InProcess})
        EXPECT_FALSE(session().enabled(b));
    ASSERT_TRUE(type(Field::Price, "262.5"));
    // Only the price changed, so exactly one audit row is written; old and new values are
    // right-aligned to four decimals and padded to 20.
    ASSERT_TRUE(session().PROGETU());
    auto rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].descrip, "PRICE");
    EXPECT_EQ(rows[0].oldData, xbase::padTo("       250.0000", 20));
    EXPECT_EQ(rows[0].newData, xbase::padTo("       262.5000", 20));
    EXPECT_EQ(rows[0].ticket, "0000000001");
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("PRICE").num(), 262.5);
    EXPECT_EQ(w->get("STAT").str(), "2");
    EXPECT_EQ(w->get("TICKET2").str(), "0000000001") << "no new number for an edit";
}

TEST_F(EditSearchTest, EditingARecordInProcessOpensNoOutPart) {
    weighIn("70-1234", 31000);
    cx().setText("CCONDEDIT", "");
    cx().setText("CCLOCK", "6038");
    session().PROEDIT();
    // A record in process has no out part, so every field belonging to the weigh-out or its
    // pricing stays closed.
    for (Field f : {Field::OutNumber, Field::OutDate, Field::OutTime, Field::W2, Field::AdjW1, Field::AdjW2,
                    Field::AdjM, Field::Type, Field::Company, Field::Product, Field::Subcon})
        EXPECT_FALSE(session().fieldOpen(f)) << variableOf(f);
    for (Field f : {Field::Truck, Field::Factor, Field::VatCase, Field::InNumber, Field::InDate, Field::W1})
        EXPECT_TRUE(session().fieldOpen(f)) << variableOf(f);
    // Changing the truck in an edit only checks it; it does not start that truck's weigh-out, so
    // the step stays Edit.
    ASSERT_TRUE(type(Field::Truck, "70-9999"));
    EXPECT_EQ(session().step(), Step::Edit) << "the truck check of an edit takes up nothing";
    ASSERT_TRUE(session().PROGETU()) << "a record in process needs only the weight in";
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("TRUCK").str().substr(0, 7), "70-9999");
    EXPECT_EQ(w->get("STAT").str(), "1");
}

TEST_F(EditSearchTest, EditNeedsRightTwelveAndALiveRecord) {
    complete("70-1234", 31000, 12500);
    // Fourteen blanks give no rights at all, so both edit and delete refuse with kNoAuthority and
    // leave the screen browsing.
    cx().setText("CTRUSTEE", std::string(14, ' '));
    session().PROEDIT();
    EXPECT_EQ(site.ui.lastText(), core::kNoAuthority);
    EXPECT_EQ(session().step(), Step::Browsing);
    session().PRODEL();
    EXPECT_EQ(site.ui.lastText(), core::kNoAuthority);

    cx().setText("CTRUSTEE", core::allRights());
    // The queued yes answers the delete question; the edit that follows then finds a deleted
    // record and refuses it.
    site.ui.answers.push_back(true);
    session().PRODEL();
    session().PROEDIT();
    EXPECT_EQ(site.ui.lastText(), "DELETED RECORD !");
    EXPECT_EQ(site.ui.shown.back().title, "  DATA UPDATE");
    EXPECT_EQ(session().step(), Step::Browsing);
}

TEST_F(EditSearchTest, DeleteThenRecallLeavesTheRecordAsItWas) {
    cx().setText("CAUDITR", "Y");
    complete("70-1234", 31000, 12500);
    // Returns record 1's deletion flag and every byte after the flag byte, so the fields can be
    // compared across delete and recall.
    auto recordNow = [&] {
        auto w = openTable("WData");
        w->goTo(1);
        return std::make_pair(w->deleted(), std::string(w->record() + 1, w->dbf().recordLen() - 1));
    };
    std::string fields = recordNow().second;
    // Answering No to the question leaves the record undeleted.
    site.ui.answers.push_back(false);
    session().PRODEL();
    EXPECT_EQ(site.ui.shown.back().text, " DELETE THIS RECORD ?");
    EXPECT_FALSE(recordNow().first) << "No keeps it";
    site.ui.answers.push_back(true);
    session().PRODEL();
    EXPECT_TRUE(recordNow().first);
    EXPECT_EQ(session().statusCaption(), "DELETED");
    // PRODEL on a deleted record asks to recall it instead, and yes restores the flag without
    // changing any field byte.
    site.ui.answers.push_back(true);
    session().PRODEL();
    EXPECT_EQ(site.ui.shown.back().text, "RECALL THIS RECORD ?");
    EXPECT_FALSE(recordNow().first);
    EXPECT_EQ(recordNow().second, fields);
    EXPECT_EQ(session().statusCaption(), "COMPLETED");
    // Each action writes one audit row: DELETE carries the ticket as its old data with blank new
    // data, and RECALL the reverse.
    auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].descrip, "DELETE");
    EXPECT_EQ(rows[0].oldData, xbase::padTo("0000000001", 20));
    EXPECT_EQ(rows[0].newData, std::string(20, ' '));
    EXPECT_EQ(rows[1].descrip, "RECALL");
    EXPECT_EQ(rows[1].newData, xbase::padTo("0000000001", 20));
}

TEST_F(EditSearchTest, FindNextStartsAfterTheCurrentRecord) {
    // The clock hours set the order of the weighings: 70-1234, then 80-9999, then 70-1235.
    site.clock.t.secondsOfDay = 8 * 3600;
    weighIn("70-1234", 31000);
    site.clock.t.secondsOfDay = 9 * 3600;
    weighIn("80-9999", 20000);
    site.clock.t.secondsOfDay = 10 * 3600;
    weighIn("70-1235", 25000);
    session().PROTOP();
    ASSERT_EQ(var("CSAY01").substr(0, 7), "70-1234");
    // The current record's truck number finds the next weighing of a truck like it.
    EXPECT_TRUE(session().PROCSEEKS("70-123"));
    EXPECT_EQ(session().wdata().get("TRUCK").str().substr(0, 7), "70-1235");
    // A date, a weight: anything in the line; nothing further: the list stays.
    session().PROTOP();
    // The text can match anything in the record's line; here it matches the weight of 80-9999.
    EXPECT_TRUE(session().PROCSEEKS(" 20000"));
    EXPECT_EQ(session().wdata().get("TRUCK").str().substr(0, 7), "80-9999");
    site.ui.shown.clear();
    // A failed search still returns true; it shows FIND NOT FOUND and leaves the current record
    // where it was.
    EXPECT_TRUE(session().PROCSEEKS("NOWHERE"));
    EXPECT_EQ(site.ui.lastText(), "FIND NOT FOUND !");
    EXPECT_EQ(site.ui.shown.back().title, "  TRUCK WEIGHING DATA");
    EXPECT_EQ(session().wdata().get("TRUCK").str().substr(0, 7), "80-9999");
    site.ui.shown.clear();
    session().PROCSEEKS("");
    EXPECT_EQ(site.ui.lastText(), "FIND NOT FOUND !") << "an empty text matches nothing";

    // The dialog closed without SELECT still shows the line it was on.
    session().PROTOP();
    // The search dialog is fed this text and then closed without SELECT, yet the record it was on
    // is shown, at 3 of 3.
    search.texts = {"70-1235"};
    session().PROCSEEK();
    EXPECT_EQ(search.headings, (std::vector<std::string>{" NUMBER", " TRUCK No.", " DATE", " TIME", "WEIGHT "}));
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1235");
    EXPECT_EQ(var(kPosition), "3/3");

    // The list's own moves count too: TOP in the dialog shows the first weighing.
    search.texts.clear();
    // The callback moves the dialog's list to its top before the dialog closes.
    search.then = [](ui::RecordList& list) { list.top(); };
    session().PROCSEEK();
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1234");
    EXPECT_EQ(var(kPosition), "1/3");
}

// Find-next goes on from the top past the last weighing, once round: any weighing that
// matches is found wherever the search starts, the current one last.
TEST_F(EditSearchTest, FindNextGoesRoundFromTheTopOnce) {
    const char* trucks[] = {"70-1234", "80-9999", "70-1235"};
    for (int i = 0; i < 3; ++i) {
        site.clock.t.secondsOfDay = (8 + i) * 3600;
        weighIn(trucks[i], 20000 + i);
    }
    const struct {
        int from;  // 0 first .. 2 last; -1 the empty record past the end
        const char* text;
        const char* found;  // the truck shown after it
        bool notFound;
    } cases[] = {
        {2, "70-1234", "70-1234", false},  // the first weighing, from the last
        {2, "70-123", "70-1234", false},   // past the end to the first that matches
        {1, "70-1234", "70-1234", false},  {0, "80-9999", "80-9999", false},
        {0, "70-1234", "70-1234", false},  // only the current one matches: it is found
        {-1, "80-9999", "80-9999", false}, {1, "NOWHERE", "80-9999", true},
    };
    for (const auto& c : cases) {
        // Each case starts at the top and steps forward c.from times; a value of -1 skips past the
        // bottom instead.
        session().PROTOP();
        if (c.from < 0) {
            session().wdata().goBottom();
            session().wdata().skip(1);
        } else {
            for (int i = 0; i < c.from; ++i) session().PRONEXT();
        }
        site.ui.shown.clear();
        EXPECT_TRUE(session().PROCSEEKS(c.text));
        EXPECT_EQ(session().wdata().get("TRUCK").str().substr(0, 7), c.found) << c.from << " " << c.text;
        // The shown list is cleared before each search, so lastText is empty unless this search
        // failed.
        EXPECT_EQ(site.ui.lastText(), c.notFound ? "FIND NOT FOUND !" : "") << c.from << " " << c.text;
    }
}

TEST_F(EditSearchTest, BrowsingKeepsTheRecordCaption) {
    // The screen opens on an empty table: position 0/0 and the SAVED caption.
    session();
    EXPECT_EQ(var(kPosition), "0/0");
    EXPECT_EQ(session().statusCaption(), "SAVED");
    for (int h = 8; h <= 11; ++h) {
        site.clock.t.secondsOfDay = h * 3600;
        weighIn("TRUCK-" + std::to_string(h), 10000 + h);
    }
    // Reopening the screen puts it on the last of the four weighings.
    reopen();
    EXPECT_EQ(var(kPosition), "4/4") << "the screen opens on the last record";
    EXPECT_EQ(var("CSAY01").substr(0, 8), "TRUCK-11");
    site.sound.played.clear();
    // PRONEXT on the last record stays where it is and plays the end tone.
    session().PRONEXT();
    EXPECT_EQ(var(kPosition), "4/4");
    EXPECT_EQ(site.sound.played, std::vector<std::string>{"tone 900 55"}) << "the end beeps";
    session().PROPREV();
    session().PROPREV();
    EXPECT_EQ(var(kPosition), "2/4");
    EXPECT_EQ(var("CSAY01").substr(0, 7), "TRUCK-9");
    session().PROTOP();
    EXPECT_EQ(var(kPosition), "1/4");
    site.sound.played.clear();
    // PROPREV on the first record stays on it and beeps as well.
    session().PROPREV();
    EXPECT_EQ(var(kPosition), "1/4");
    EXPECT_EQ(var("CSAY01").substr(0, 7), "TRUCK-8");
    EXPECT_FALSE(site.sound.played.empty());
    session().PROBOTTOM();
    EXPECT_EQ(var(kPosition), "4/4");
    // A jump (a save, a search) counts the position afresh.
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "TRUCK-9"));
    weigh(2, 5000);
    ASSERT_TRUE(session().PROGETU());
    EXPECT_EQ(var(kPosition), "2/4");
}

TEST_F(EditSearchTest, ScreenValuesLiveWhileTheScreenIsOpen) {
    weighIn("70-1234", 31000);
    // Screen variables exist while the screen is open; close releases them and closes its tables.
    EXPECT_TRUE(cx().rt().get("CSAY22").isNumber());
    EXPECT_EQ(num("NSTEP"), 0);
    s_->close();
    EXPECT_TRUE(cx().rt().get("CSAY22").isNil());
    EXPECT_TRUE(cx().rt().get("NET").isNil());
    EXPECT_EQ(cx().areas().areaOf("WDATA"), 0) << "the screen's tables are closed";
}

TEST_F(EditSearchTest, MethodNotAllowedFallsBackToTwoStep) {
    // A method that LMETHOD does not allow is changed back to "1", and the two-step button is the
    // one enabled.
    cx().setText("CMETHOD", "3");
    cx().setText("LMETHOD", "0");
    session();
    EXPECT_EQ(var("CMETHOD"), "1");
    EXPECT_TRUE(session().enabled(Button::TwoStep));
    EXPECT_FALSE(session().enabled(Button::OneStep));
}

TEST_F(EditSearchTest, EscapeIsRefusedDuringAnEntry) {
    session().PROADD(Step::WeighOut);
    // While an entry is open the screen refuses to close; cancel ends the entry and allows it.
    EXPECT_FALSE(session().mayClose());
    session().cancel();
    EXPECT_TRUE(session().mayClose());
}

TEST_F(EditSearchTest, CodeNoLongerInItsTableShowsABlankName) {
    weighIn("70-1234", 31000);
    // Destroying the session closes its tables, so Cartype can be opened exclusively below.
    s_.reset();
    {
        store::OpenMode m;
        m.shared = false;
        auto t = store::Table::open(site.folder() + "Cartype", m);
        t->addIndex(site.folder() + "Cartype");
        // Renaming record 1's code means the weighing's stored T01 no longer finds any row in
        // Cartype.
        t->goTo(1);
        t->put("CODE", Value::text("GONE"));
        t->close();
    }
    reopen();
    // The stored code is still shown, and its name comes out blank.
    EXPECT_EQ(var("CSAY02"), "T01       ");
    EXPECT_EQ(xbase::trimBlanks(var(kTypeName)), "");
}

TEST_F(EditSearchTest, RecordedTareAfterACompletedWeighing) {
    cx().setText("CRECTARE", "Y");
    // W1 of 12 500 and W2 of 31 000: the new truck is added to TruckDT with the lower weight as
    // its tare, as record 2.
    complete("NEW-TRUCK", 12500, 31000);
    complete("70-1234", 80, 31000);
    auto t = openTable("TruckDT");
    std::map<std::string, double> tare;
    for (t->goTo(1); !t->eof(); t->skip(1))
        tare[std::string(xbase::trimBlanks(t->get("CODE").str()))] = t->get("WEIGHT").num();
    EXPECT_EQ(tare["NEW-TRUCK"], 12500) << "a new truck is added with its tare";
    EXPECT_EQ(tare["70-1234"], 12500) << "W1 of 80 leaves the tare as it was";
    t->goTo(2);
    EXPECT_EQ(xbase::trimBlanks(t->get("NAME").str()), "NEW-TRUCK");
}

TEST_F(EditSearchTest, EditingAnOlderWeighingLeavesTheNewerTare) {
    cx().setText("CRECTARE", "Y");
    auto tare = [&] {
        auto t = openTable("TruckDT");
        t->goTo(1);
        return std::make_pair(t->get("WEIGHT").num(), t->get("LDATE").jdn());
    };
    // day2 is the next day number, so the weighings made on it are newer than those of day 1.
    const std::int32_t day1 = site.clock.t.jdn, day2 = day1 + 1;
    site.clock.t.secondsOfDay = 8 * 3600;
    complete("70-1234", 31000, 12000);  // record 1, day 1
    site.clock.t.jdn = day2;
    complete("70-1234", 30000, 12600);  // record 2, day 2 at 8:00
    site.clock.t.secondsOfDay = 10 * 3600;
    complete("70-1234", 29000, 12800);  // record 3, day 2 at 10:00
    // Record 3 is the newest weighing, so its W2 of 12 800 is the tare recorded, with day 2 as its
    // date.
    EXPECT_EQ(tare(), std::make_pair(12800.0, day2)) << "a weigh-out records its tare and its date";

    // The older weighings, edited: the newer tare stays (an older day, then the same day
    // earlier).
    for (std::uint32_t r : {1u, 2u}) {
        // Each older record is displayed and edited in turn; its save must not overwrite the newer
        // tare.
        session().wdata().goTo(r);
        session().PRODISP();
        session().PROEDIT();
        ASSERT_TRUE(type(Field::Price, "300"));
        ASSERT_TRUE(session().PROGETU());
        EXPECT_EQ(tare().first, 12800) << "record " << r;
    }
    // The newest weighing, edited: its tare is recorded.
    session().PROBOTTOM();
    session().PROEDIT();
    ASSERT_TRUE(type(Field::W2, "12900"));
    ASSERT_TRUE(session().PROGETU());
    EXPECT_EQ(tare(), std::make_pair(12900.0, day2));
}

TEST_F(EditSearchTest, AuditOfAServiceEditCarriesTheTicketAsStoredBefore) {
    cx().setText("CAUDITR", "Y");
    cx().setText("CCLOCK", "6038");
    complete("70-1234", 31000, 12500);
    session().PROEDIT();
    // The in-ticket is changed in the same save, but both audit rows carry the ticket as it was
    // stored before, 0000000001, while the record keeps 0000000099.
    ASSERT_TRUE(type(Field::InNumber, "0000000099"));
    ASSERT_TRUE(type(Field::W2, "12600"));
    ASSERT_TRUE(session().PROGETU());
    auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].descrip, "NUMBER");
    EXPECT_EQ(rows[1].descrip, "WEIGHT OUT");
    for (const auto& r : rows) EXPECT_EQ(r.ticket, "0000000001") << r.descrip;
    auto w = openTable("WData");
    w->goTo(1);
    EXPECT_EQ(w->get("TICKET1").str(), "0000000099");
}

}  // namespace
}  // namespace weighing::testing
