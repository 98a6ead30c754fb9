// The weighing screen's code fields with the code table browser as their pick list: the
// session's check, the POPCODE adapter and the browser's session, with an operator
// scripted on the browser.
#include "WeighingFixture.h"
#include "codes/BrowserSession.h"
#include "codes/ScriptedCodeScreens.h"
#include "weighing/PopCodePicker.h"

namespace weighing::testing {
namespace {

class PickListTest : public WeighingTest {
protected:
    PickListTest() : popcode(cx(), browser) {
        ports.codes = &popcode;
        cx().setText("CTABLE", "Group");
        session().PROADD(Step::WeighOut);
        EXPECT_TRUE(type(Field::Truck, "NEW-1"));
        EXPECT_EQ(session().step(), Step::WeighIn);
    }
    // What the list looked like when it opened.
    struct Opened {
        std::string title, filter, row;
    };
    void expectOpened(Opened* seen, std::function<void(codes::BrowserSession&)> then = {}) {
        browser.lists.push_back([seen, then](codes::BrowserSession& s) {
            seen->title = s.title();
            seen->filter = s.cGet1;
            seen->row = s.table().eof() ? "" : s.table().get("CODE").str();
            if (then) then(s);
        });
    }
    bool wdataSelected() { return cx().areas().selected() == cx().areas().areaOf("WDATA"); }

    codes::ScriptedCodeScreens browser;
    PopCodePicker popcode;
};

TEST_F(PickListTest, PartialCodeOpensTheListOnItsPrefixAndOkTakesTheRow) {
    Opened seen;
    expectOpened(&seen, [](codes::BrowserSession& s) {
        s.BOTTOM();
        s.OK();
    });
    EXPECT_TRUE(type(Field::Type, "t")) << "a code chosen with OK passes the check";
    EXPECT_EQ(browser.listsShown, 1);
    EXPECT_EQ(seen.title, "  TYPE CODE TABLE");
    EXPECT_EQ(seen.filter, "T" + std::string(19, ' ')) << "the trimmed upper-case text stands in the filter";
    EXPECT_EQ(seen.row, "T01       ") << "on the first code with that prefix";
    EXPECT_EQ(var("CSAY02"), "T02       ");
    EXPECT_EQ(var("CSAY11").substr(0, 7), "TRAILER");
    EXPECT_EQ(var("CSAY03"), "1") << "the factor of the chosen type";
    EXPECT_NE(cx().areas().areaOf("Cartype"), 0) << "the browser's table stays open";
    EXPECT_TRUE(wdataSelected());

    // Enter on a row accepts as well; the company list opens on its prefix "C0".
    expectOpened(&seen, [](codes::BrowserSession& s) {
        s.CGOTOP(1);
        s.enter();
    });
    EXPECT_TRUE(type(Field::Company, "c0 "));
    EXPECT_EQ(seen.title, "  COMPANY CODE TABLE");
    EXPECT_EQ(seen.row, "C01       ");
    EXPECT_EQ(var("CSAY04"), "C02       ");
    EXPECT_EQ(var("CSAY12").substr(0, 14), "SECOND COMPANY");

    // The fifth table is named by CTABLE; the CODE filter and SEEK move the list.
    expectOpened(&seen, [](codes::BrowserSession& s) {
        s.codeFieldLeft("S");
        s.OK();
    });
    EXPECT_TRUE(type(Field::Subcon, "ZZ"));
    EXPECT_EQ(seen.title, "  GROUP CODE TABLE");
    EXPECT_EQ(seen.filter, std::string(20, ' ')) << "nothing begins with ZZ: no filter";
    EXPECT_EQ(seen.row, "S01       ") << "and the first row";
    EXPECT_EQ(var("CSAY07"), "S01       ");
    EXPECT_EQ(var("CSAY14").substr(0, 9), "GROUP ONE");

    expectOpened(&seen, [](codes::BrowserSession& s) {
        s.searchFieldLeft("GRAVEL");
        s.OK();
    });
    EXPECT_TRUE(type(Field::Product, ""));
    EXPECT_EQ(var("CSAY06"), "P02       ");
    EXPECT_EQ(browser.listsShown, 4);

    // A code typed in full needs no list.
    EXPECT_TRUE(type(Field::Type, "t01"));
    EXPECT_EQ(var("CSAY02"), "T01       ");
    EXPECT_EQ(browser.listsShown, 4);
}

TEST_F(PickListTest, ClosingTheListPutsBackWhatWasTypedAndTheCheckFails) {
    Opened seen;
    expectOpened(&seen, [](codes::BrowserSession& s) { s.CGOTOP(1); });  // moves, then the close box
    EXPECT_FALSE(type(Field::Product, "p"));
    EXPECT_EQ(seen.row, "P01       ");
    EXPECT_EQ(var("CSAY06"), "P         ") << "what was typed, upper case";
    EXPECT_EQ(var("CSAY13"), std::string(60, ' ')) << "no name";
    EXPECT_TRUE(wdataSelected());
    EXPECT_EQ(session().step(), Step::WeighIn) << "the entry goes on; the focus stays in the field";

    // Another station adds the code meanwhile: typed in full it passes without a list.
    {
        // A shared open with its index, as the other station has it.
        auto t = openTable("Product");
        for (const auto& ix : store::findSchema("Product")->indexes) t->addIndex(site.folder() + ix.file);
        ASSERT_TRUE(t->append());
        t->put("CODE", Value::text("P"));
        t->put("NAME", Value::text("PLAIN"));
        t->commit();
        t->unlock();
    }
    EXPECT_TRUE(type(Field::Product, "p"));
    EXPECT_EQ(browser.listsShown, 1);
    EXPECT_EQ(var("CSAY13").substr(0, 5), "PLAIN");
}

TEST_F(PickListTest, ADeletedCodeChosenWithOkIsTaken) {
    {
        store::Table& t = *cx().areas().table(cx().areas().areaOf("Company"));
        ASSERT_TRUE(t.seek(Value::text("C02")));
        ASSERT_TRUE(t.lockCurrent());
        t.deleteRecord();
        t.commit();
        t.unlock();
    }
    Opened seen;
    expectOpened(&seen, [](codes::BrowserSession& s) {
        s.CGOTOP(1);
        s.enter();  // Enter refuses a deleted row
        EXPECT_FALSE(s.closing());
        s.OK();  // OK takes it as it is
    });
    EXPECT_TRUE(type(Field::Company, "C"));
    EXPECT_EQ(site.ui.lastText(), "DELETED RECORD !");
    EXPECT_EQ(var("CSAY04"), "C02       ");
}

}  // namespace
}  // namespace weighing::testing
