// Printing a ticket by its number without the screens: the transaction found, the tables
// positioned and the figures derived as the weighing screen shows them, as the user logged
// in with that user's rights, no paper copy counted but every PDF copy audited, and the
// messages of the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TicketFixture.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "ticket/TicketCommand.h"
#include "weighing/WeighingSession.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"

namespace {

using namespace tickettest;

class TicketCommandTest : public TicketFixture {
protected:
    void SetUp() override {
        TicketFixture::SetUp();
        // Each user's password is the code.
        testsupport::addUser(site.folder(), {"ADMIN", "ADMIN", core::allRights(), "SYSTEM ADMINISTRATOR"});
        testsupport::addUser(site.folder(), {"CLERK", "CLERK", rightsWith({1}), "SHIFT CLERK"});
        add("Company", {{"CODE", Value::text("C001")}, {"NAME", Value::text("SIAM AGGREGATES")}});
        add("Company", {{"CODE", Value::text("C002")}, {"NAME", Value::text("RIVER SAND")}});
        add("Product", {{"CODE", Value::text("SAND")}, {"NAME", Value::text("WASHED SAND")}});
        addTransaction({{"STAT", Value::text("2")},
                        {"COMPANY", Value::text("C002")},
                        {"PRODUCT", Value::text("SAND")},
                        {"TICKET2", Value::text("0000000045")},
                        {"W2", Value::integer(12500, 6)},
                        {"FACTOR", Value::text("2")},
                        {"RATE", Value::number(1000, 6, 3)},
                        {"PRICE", Value::number(250, 7, 4)},
                        {"VATCASE", Value::text("Y")},
                        {"VAT_R", Value::number(7, 7, 2)},
                        {"ADJ_W1", Value::number(-500, 7, 4)},
                        {"PRINT2", Value::integer(1, 2)},
                        {"STAFF", Value::text("CLERK")}});
        addTransaction({{"TICKET1", Value::text("0000000124")}, {"COMPANY", Value::text("C001")}});
        cx.areas().closeAll();
        script("ticket2.txt",
               {"SAYR1 00010 00010 TRIM(COMPANY->NAME)+'|'+TRIM(CSAY13)+'|'+CUSER+'|'+STR(NET,6)+'|'+STR(GTOTAL,8,2)"});
        script("ticket1.txt", {"SAYR1 00010 00010 WDATA->TICKET1+'|'+TRIM(COMPANY->NAME)+'|'+STR(NET,6)"});
        script("ticket2X.txt", {"SAYR1 00010 00010 'X '+TRIM(USERLIST->NAME)+'|'+CUSER"});
        site.ui.shown.clear();
        cx.setText("CUSER", "");
        cx.setText("CTRUSTEE", "");
    }
    void add(const char* table, Fields fields) {
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), table, "code", false, table, table));
        store::Table& t = cx.areas().current();
        ASSERT_TRUE(store::ADD_REC(hc, 0));
        for (const auto& [name, v] : fields) t.put(name, v);
        t.commit();
        t.unlock();
        cx.areas().close();
    }
    // As the command line runs it: the user logged in with the password first.
    int run(const std::string& ticket, bool x = false, const std::string& user = "ADMIN") {
        if (!user.empty()) EXPECT_TRUE(core::USERCHK(cx, core::entryField(user), core::entryField(user))) << user;
        return ticket::printTicketCommand(cx, printing, ticket::TicketCommand{ticket, x});
    }
    std::string printed() { return printing.last()->pages.back().ops.at(0).bytes; }
};

TEST_F(TicketCommandTest, PrintsAsTheScreenShowsTheTransaction) {
    EXPECT_EQ(run("0000000123"), 0);
    // The code tables follow the record, the screen values and the figures are set, the
    // user logged in prints.
    EXPECT_EQ(printed(), "RIVER SAND|WASHED SAND|ADMIN | 18500| 4815.00");
    EXPECT_EQ(xbase::trimBlanks(cx.text("CSTAFF")), "SYSTEM ADMINISTRATOR");
    EXPECT_TRUE(site.ui.shown.empty());
    // Fewer than ten digits are padded; a weigh-in has no figures yet.
    EXPECT_EQ(run("124"), 0);
    EXPECT_EQ(printed(), "0000000124|SIAM AGGREGATES|     0");
    // The "X" format; the user table stands on the user who saved the weighing.
    EXPECT_EQ(run("123", true), 0);
    EXPECT_EQ(printed(), "X SHIFT CLERK|ADMIN");
    EXPECT_EQ(cx.areas().areaOf("WData"), 0) << "every table is closed afterwards";
}

// Every value a ticket script can name, as it stands after a record was shown.
std::map<std::string, std::string> shownValues(core::Context& cx) {
    std::map<std::string, std::string> out;
    auto keep = [&](const std::string& name) {
        const Value& v = cx.rt().get(name);
        out[name] = std::string(1, v.typeLetter()) + ":" + xbase::resultText(v);
    };
    for (int i = 1; i <= 36; ++i) keep((i < 10 ? "CSAY0" : "CSAY") + std::to_string(i));
    for (const char* n : {"CSSAY1", "CSSAY2", "CSSAY3", "NET", "UNIT", "QTY", "AMOUNT", "TOTAL", "AMVAT", "GTOTAL",
                          "CSCALEIN", "CSCALEOUT", "CVAR1", "CVAR2"})
        keep(n);
    return out;
}

TEST_F(TicketCommandTest, TheScreenAndTheCommandShowARecordAlike) {
    // A completed weighing whose type and product are no longer in their tables.
    openTables();
    addTransaction({{"STAT", Value::text("2")},
                    {"TICKET1", Value::text("0000000200")},
                    {"CARTYPE", Value::text("GONE")},
                    {"COMPANY", Value::text("C001")},
                    {"PRODUCT", Value::text("NOSUCH")},
                    {"TICKET2", Value::text("0000000077")},
                    {"W2", Value::integer(10250, 6)},
                    {"FACTOR", Value::text("3")},
                    {"RATE", Value::number(1500, 6, 3)},
                    {"PRICE", Value::number(12.5, 7, 4)},
                    {"VATCASE", Value::text("N")},
                    {"VAT_R", Value::number(7, 7, 2)},
                    {"ADJ_M", Value::number(-20, 7, 4)}});
    cx.areas().closeAll();
    // The browse order as the screen builds it, over every record of the fixture.
    std::filesystem::remove(site.folder() + "wdata2.ntx");
    cx.setText("CPVAR1", "WDATA->W1 - WDATA->W2");
    cx.setText("CPVAR2", "TRIM(CSAY12) + '/' + CSAY13");
    cx.setText("CUNITDEC", "");  // read back as numbers at start-up; both ways must agree
    cx.rt().set("CUNITDEC", Value::integer(2));

    weighing::WeighingSession screen(cx, weighing::WeighingPorts{});
    ASSERT_TRUE(screen.open());
    screen.PROBOTTOM();  // the newest weighing: this one
    ASSERT_EQ(cx.text("CSAY19"), "0000000200");
    const auto onScreen = shownValues(cx);
    screen.close();

    ASSERT_EQ(run("200"), 0);
    const auto byCommand = shownValues(cx);
    EXPECT_EQ(byCommand, onScreen);
    EXPECT_EQ(onScreen.at("CSAY13"), "C:" + std::string(60, ' ')) << "a missing code shows a blank name";
    EXPECT_NE(onScreen.at("NET"), "N:0");
}

// A PDF copy is not a paper copy: PRINT1 and PRINT2 stay as they are, so the same ticket
// prints alike each time; every copy leaves an audit record: "PDF COPY", the paper copies
// so far, the ticket's number, the user.
TEST_F(TicketCommandTest, APdfCopyCountsNothingAndIsAuditedEachTime) {
    EXPECT_EQ(run("123"), 0);
    EXPECT_EQ(run("123"), 0);
    EXPECT_EQ(run("124", false, "CLERK"), 0);  // no paper copy yet: no re-print right needed
    openTables();
    store::Table& w = wdata();
    w.goTo(1);
    EXPECT_EQ(w.get("PRINT2").num(), 1);
    w.goTo(2);
    EXPECT_EQ(w.get("PRINT1").num(), 0);
    EXPECT_EQ(auditLines(), (std::vector<std::string>{"PDF COPY|1 copys|0000000045|0000000123|ADMIN",
                                                      "PDF COPY|1 copys|0000000045|0000000123|ADMIN",
                                                      "PDF COPY|0 copys|0000000124|0000000124|CLERK"}));
}

TEST_F(TicketCommandTest, FailuresSayWhyAndReturnOne) {
    struct Case {
        const char* ticket;
        const char* user;
        const char* message;
    } cases[] = {
        {"999", "ADMIN", "FIND NOT FOUND !"},
        {"", "ADMIN", "FIND NOT FOUND !"},
        // Nobody logged in: nothing printed.
        {"123", "", "INCORRECT USER AND PASSWORD !"},
        // A further copy of a final ticket needs the re-print right, on paper or not.
        {"123", "CLERK", "YOU HAVE NO AUTHORITY !"},
    };
    for (const Case& c : cases) {
        site.ui.shown.clear();
        for (const char* v : {"CUSER", "CSTAFF", "CTRUSTEE"}) cx.setText(v, "");
        EXPECT_EQ(run(c.ticket, false, c.user), 1) << c.ticket;
        EXPECT_EQ(site.ui.lastText(), c.message) << c.ticket;
    }
    std::filesystem::remove(site.folder() + "ticket1.txt");
    EXPECT_EQ(run("124"), 1);
    EXPECT_EQ(site.ui.lastText(), "TICKET FORMAT NOT FOUND !");
    EXPECT_EQ(printing.printed(), 0);
}

TEST_F(TicketCommandTest, ARepeatedNumberPrintsTheLiveTransaction) {
    openTables();
    addTransaction({{"TICKET1", Value::text("0000000124")}, {"COMPANY", Value::text("C002")}});
    addTransaction({{"TICKET1", Value::text("0000000124")}, {"COMPANY", Value::text("C001")}});
    store::HelperContext hc = cx.helpers();
    ASSERT_TRUE(store::REC_LOCK(hc, 0));
    wdata().deleteRecord();
    wdata().unlock();
    cx.areas().closeAll();
    EXPECT_EQ(run("124"), 0);
    EXPECT_EQ(printed(), "0000000124|RIVER SAND|     0");
}

}  // namespace
