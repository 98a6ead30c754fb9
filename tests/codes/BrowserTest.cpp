// The browser's procedures on an open list: CFILTER, CSEARCH, CDELETE, CGOTOP, CSELECT
// and the rights, BROWADJ and the record count.
#include "CodesFixture.h"

namespace codestest {
namespace {

using BrowserTest = CodesTest;

// Only P01 to P04 pass the filter P, and SEEK looks for KG in CODE or NAME from the row after the
// highlight. From P01, P02 SAND fails and P03 is found; from P03, P04 fails and Q01 lies outside
// the filter, so the highlight stays and a not-found message is given.
TEST_F(BrowserTest, SeekFindsTheNextRowWithinTheCodeFilter) {
    addCodes("Product", {{"A01", "KG SACK"},
                         {"P01", "CEMENT 50 KG"},
                         {"P02", "SAND"},
                         {"P03", "LIME 25 kg"},
                         {"P04", "GRAVEL"},
                         {"Q01", "KG BOX"},
                         {"RKG", "ROCK"}});
    codes::BrowserSession& s = browse(2);
    s.codeFieldLeft("p");
    // cGet1 holds the typed filter upper-cased and padded with spaces, hence the rtrim.
    EXPECT_EQ(rtrim(s.cGet1), "P");
    EXPECT_EQ(highlighted(s), "P01");
    // Set directly rather than through searchFieldLeft, so no search runs until SEEK is pressed.
    s.cGet2 = "KG";
    // Each press of SEEK: where the highlight is, and the message when it is not found.
    struct Step {
        const char* highlight;
        const char* message;
    };
    const Step steps[] = {
        {"P03", ""},  // P01 itself is not searched: the search starts after the highlight
        {"P03", "  SEARCHING...|FIND NOT FOUND !"},  // Q01 and RKG are outside the filter
        {"P03", "  SEARCHING...|FIND NOT FOUND !"},
    };
    for (const Step& st : steps) {
        s.SEEK();
        EXPECT_EQ(highlighted(s), st.highlight);
        std::vector<std::string> m = messages();
        EXPECT_EQ(m.empty() ? "" : m[0], st.message);
        EXPECT_EQ(m.size(), std::string(st.message).empty() ? 0u : 1u);
    }
    // The messages() calls in the loop drained what was shown, so nothing is left here; the next
    // SEEK adds exactly one entry whose kind can be checked.
    EXPECT_EQ(site.ui.shown.size(), 0u);
    EXPECT_EQ(std::string(s.list().visible()[static_cast<std::size_t>(s.list().rowPos())].cells[0]), "P03")
        << "the highlight is back where it was";

    // The not-found message is a warning.
    s.SEEK();
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].kind, "warning");
    // Drained so the part below starts with no messages.
    messages();

    // Without a filter the search covers the whole table; CODE is searched as well as NAME;
    // the search text is upper-cased and trimmed.
    s.codeFieldLeft("");
    EXPECT_EQ(highlighted(s), "A01");
    // A01's own name holds KG, but the search starts after the highlight, so the trimmed,
    // upper-cased KG first matches P01.
    s.searchFieldLeft("kg  ");
    EXPECT_EQ(highlighted(s), "P01");
    s.SEEK();
    EXPECT_EQ(highlighted(s), "P03");
    s.SEEK();
    EXPECT_EQ(highlighted(s), "Q01");
    // This SEEK reaches RKG, which matches on its CODE; its name ROCK holds no KG.
    s.SEEK();
    EXPECT_EQ(highlighted(s), "RKG");
    // RKG is the last row, so nothing follows it: the highlight stays and one not-found message is
    // given.
    s.SEEK();
    EXPECT_EQ(highlighted(s), "RKG");
    EXPECT_EQ(messages(), std::vector<std::string>{"  SEARCHING...|FIND NOT FOUND !"});
    // An empty search text does nothing.
    s.searchFieldLeft("");
    EXPECT_EQ(highlighted(s), "RKG");
    EXPECT_TRUE(messages().empty());
}

// Leaving the code field highlights the first code beginning with the upper-cased text; Z matches
// none, so B20 stays highlighted and a not-found message is given, while an empty text goes to the
// first row, B10.
TEST_F(BrowserTest, TheCodeFilterPositionsOnTheFirstCodeThatBeginsWithIt) {
    addCodes("Company", {{"B10", "ONE"}, {"B20", "TWO"}, {"C10", "THREE"}});
    codes::BrowserSession& s = browse(1);
    struct Step {
        const char* typed;
        const char* highlight;
        bool notFound;
    };
    const Step steps[] = {
        {"c", "C10", false}, {"B2", "B20", false},   {"Z", "B20", true},  // stays where it was
        {"", "B10", false},  {"B20 ", "B20", false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.typed);
        s.codeFieldLeft(st.typed);
        EXPECT_EQ(highlighted(s), st.highlight);
        std::vector<std::string> m = messages();
        EXPECT_EQ(m, st.notFound ? std::vector<std::string>{"  CODE TABLE SECTION|FIND NOT FOUND !"}
                                 : std::vector<std::string>{});
        // Whatever was typed, cGet1 is 20 characters long: typing c leaves C followed by 19
        // spaces.
        EXPECT_EQ(s.cGet1, codes::upperCode(st.typed) + std::string(20 - std::string(st.typed).size(), ' '));
    }
    // Here CGOTOP(1) moves to the last row, C10, and CGOTOP(0) back to the first, B10.
    s.CGOTOP(1);
    EXPECT_EQ(highlighted(s), "C10");
    s.CGOTOP(0);
    EXPECT_EQ(highlighted(s), "B10");
}

// Right 4 alone allows editing tables 1 to 6; table 7 needs both 4 and 14, and 14 alone is not
// enough. Only tables 1 and 7 are tried with Enter: an editable row opens one editor, a refused
// one gives the no-authority message and opens none.
TEST_F(BrowserTest, RightFourEditsTablesOneToSixAndRightFourteenTheUsers) {
    addCodes("Company", {{"C1", "ONE"}});
    addCodes("Userlist", {{"ADMIN", "ADMINISTRATOR"}});
    struct Case {
        std::string rights;
        int table;
        bool editable;
    };
    const Case cases[] = {
        {rightsWith({4}), 1, true},
        {rightsWith({4}), 6, true},
        {rightsWith({4}), 7, false},
        {rightsWith({4, 14}), 7, true},
        {rightsWith({14}), 7, false},
        {rightsWith({1, 2, 3}), 1, false},
        {"", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        cx.setText("CTRUSTEE", c.rights);
        codes::BrowserSession& s = browse(c.table);
        EXPECT_EQ(s.canEdit(), c.editable);
        if (c.table == 1 || c.table == 7) {
            s.enter();
            if (c.editable) {
                EXPECT_EQ(picker.editorsShown, 1);
                EXPECT_TRUE(messages().empty());
            } else {
                EXPECT_EQ(picker.editorsShown, 0);
                EXPECT_EQ(messages(), std::vector<std::string>{"  CODE TABLE SECTION|YOU HAVE NO AUTHORITY !"});
            }
        }
        // Reset before the next case so the editor count, the session and the open areas do not
        // carry over into it.
        picker.editorsShown = 0;
        session_.reset();
        cx.areas().closeAll();
    }
}

// Stored rows read CODE|NAME in code order, so 10W sorts before 6W; a leading asterisk marks a
// deleted record.
TEST_F(BrowserTest, DeleteAndRecallAfterTheConfirmation) {
    addCodes("Cartype", {{"6W", "SIX"}, {"10W", "TEN"}});
    codes::BrowserSession& s = browse(3);
    EXPECT_EQ(s.recordCount(), "Rec.=2");
    s.codeFieldLeft("6W");
    site.ui.answers = {false};  // No: nothing changes
    s.DELETE();
    EXPECT_EQ(messages(), std::vector<std::string>{"  PLEASE CONFIRMATION|DATA DELETE ?"});
    EXPECT_EQ(stored("Cartype"), (std::vector<std::string>{"10W|TEN", "6W|SIX"}));

    // Yes: 6W is marked deleted but not removed from the table.
    site.ui.answers = {true};
    s.DELETE();
    EXPECT_EQ(messages(), std::vector<std::string>{"  PLEASE CONFIRMATION|DATA DELETE ?"});
    EXPECT_EQ(stored("Cartype"), (std::vector<std::string>{"10W|TEN", "*6W|SIX"}));
    // The row stays in the list, drawn as deleted, and in the count.
    const ui::ListRow& row = s.list().visible()[static_cast<std::size_t>(s.list().rowPos())];
    EXPECT_EQ(row.cells[0], "6W");
    EXPECT_TRUE(row.deleted);
    EXPECT_EQ(s.recordCount(), "Rec.=2");
    // Editing a deleted row is refused; Enter says it is deleted.
    s.EDIT();
    s.enter();
    EXPECT_EQ(picker.editorsShown, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"  DATA UPDATING...|NOT AUTHORITY !",
                                                    "  CODE TABLE SECTION|DELETED RECORD !"}));

    // DELETE on a deleted row asks to recall it instead and, answered Yes, unmarks it.
    site.ui.answers = {true};
    s.DELETE();
    EXPECT_EQ(messages(), std::vector<std::string>{"  PLEASE CONFIRMATION|DATA RECALL ?"});
    EXPECT_EQ(stored("Cartype"), (std::vector<std::string>{"10W|TEN", "6W|SIX"}));
    EXPECT_FALSE(s.list().visible()[static_cast<std::size_t>(s.list().rowPos())].deleted);
    // Nothing is locked afterwards.
    EXPECT_TRUE(s.table().dbf().lockedRecords().empty());
}

// Deleting the last live user who holds right 14 is refused after the confirmation;
// with another live holder the user is deleted, and a recall is never refused.
TEST_F(BrowserTest, TheLastUserAdministratorCannotBeDeleted) {
    // The last argument lists the codes stored deleted, as GONE's asterisk below shows; CLERK gets
    // rights 2 and 14.
    add("Userlist",
        {{{"CODE", Value::text("ADMIN")},
          {"NAME", Value::text("ADMINISTRATOR")},
          {"TRUSTEE", Value::text(core::allRights())}},
         {{"CODE", Value::text("CLERK")},
          {"NAME", Value::text("CLERK")},
          {"TRUSTEE", Value::text(rightsWith({2, 14}))}},
         {{"CODE", Value::text("GONE")},
          {"NAME", Value::text("FORMER ADMIN")},
          {"TRUSTEE", Value::text(core::allRights())}}},
        {"GONE"});
    codes::BrowserSession& s = browse(7);
    s.codeFieldLeft("CLERK");
    site.ui.answers = {true};
    s.DELETE();  // ADMIN still holds it
    EXPECT_EQ(messages(), std::vector<std::string>{"  PLEASE CONFIRMATION|DATA DELETE ?"});
    s.codeFieldLeft("ADMIN");
    site.ui.answers = {true};
    s.DELETE();  // the deleted GONE does not count
    // The refusal comes only after the question was answered, and ADMIN stays live while CLERK
    // stays deleted.
    EXPECT_EQ(messages(), (std::vector<std::string>{"  PLEASE CONFIRMATION|DATA DELETE ?",
                                                    "  CODE TABLE SECTION|NO OTHER USER HOLDS USER TRUSTREE !"}));
    EXPECT_EQ(stored("Userlist"),
              (std::vector<std::string>{"ADMIN|ADMINISTRATOR", "*CLERK|CLERK", "*GONE|FORMER ADMIN"}));
    EXPECT_TRUE(s.table().dbf().lockedRecords().empty());

    // Recalled, CLERK holds it again: ADMIN may go.
    s.codeFieldLeft("CLERK");
    site.ui.answers = {true};
    s.DELETE();
    s.codeFieldLeft("ADMIN");
    site.ui.answers = {true};
    s.DELETE();
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"  PLEASE CONFIRMATION|DATA RECALL ?", "  PLEASE CONFIRMATION|DATA DELETE ?"}));
    EXPECT_EQ(stored("Userlist"),
              (std::vector<std::string>{"*ADMIN|ADMINISTRATOR", "CLERK|CLERK", "*GONE|FORMER ADMIN"}));
}

// C1 is stored deleted, so EDIT on it is refused; table 6 gets no rows, so its list is past the
// end and EDIT is refused there too.
TEST_F(BrowserTest, EditOnADeletedRowOrPastTheEndIsRefused) {
    addCodes("Company", {{"C1", "ONE"}}, {"C1"});
    codes::BrowserSession& s = browse(1);
    s.EDIT();
    EXPECT_EQ(messages(), std::vector<std::string>{"  DATA UPDATING...|NOT AUTHORITY !"});
    session_.reset();
    cx.areas().closeAll();
    codes::BrowserSession& empty = browse(6);
    EXPECT_TRUE(empty.list().pastEnd());
    empty.EDIT();
    EXPECT_EQ(messages(), std::vector<std::string>{"  DATA UPDATING...|NOT AUTHORITY !"});
    empty.DELETE();  // no row: no question
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(picker.editorsShown, 0);
    EXPECT_EQ(empty.recordCount(), "Rec.=0");
}

// 1200 codes, M0000 to M2398 by twos, leave gaps for new codes between them; the last browse
// argument, 6, matches the six visible rows checked below.
TEST_F(BrowserTest, AnAppendedRowGoesAsLowInTheWindowAsTheRowsAboveAllow) {
    std::vector<std::pair<std::string, std::string>> codes;
    for (int i = 0; i < 1200; ++i) {
        char c[8];
        std::snprintf(c, sizeof c, "M%04d", i * 2);
        codes.push_back({c, "NAME"});
    }
    addCodes("Subcon", codes);
    codes::BrowserSession& s = browse(5, codes::PopMode::Maintenance, 6);
    EXPECT_EQ(s.recordCount(), "Rec.=1,200");
    struct Case {
        const char* code;
        int line;  // where the new row is drawn
    };
    const Case cases[] = {{"M0101", 5}, {"A", 0}, {"M0001", 2}, {"Z", 5}};
    int count = 1200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        s.CGOTOP(0);
        // The picker runs this when ADD opens the editor: it enters the code, checks that field
        // with leave(0), fills the name and saves.
        picker.editors.push_back([&](codes::EditorSession& e) {
            e.values[0] = Value::text(c.code);
            ASSERT_TRUE(e.leave(0));
            e.values[1] = Value::text("NEW");
            e.SAVE();
        });
        s.ADD();
        EXPECT_TRUE(s.enterBound());
        char want[32];
        // count becomes 1201 on the first case; 1201 - 1000 = 201 gives Rec.=1,201, matching the
        // thousands separator in the count.
        std::snprintf(want, sizeof want, "Rec.=1,%03d", ++count - 1000);
        EXPECT_EQ(s.recordCount(), want);
        EXPECT_EQ(highlighted(s), c.code);
        EXPECT_EQ(s.list().rowPos(), c.line);
        EXPECT_EQ(s.list().visible().size(), 6u);
    }
}

}  // namespace
}  // namespace codestest
