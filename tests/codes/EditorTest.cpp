// The editors of the seven code tables: their fields, the leave checks, and what SAVE and
// CANCEL write, through the browser's ADD and EDIT with a scripted operator.
#include "CodesFixture.h"

namespace codestest {
namespace {

using EditorTest = CodesTest;

// Flattens each form field to "label=field", adding ":picture" only when the field has one, so a
// whole form compares as one vector; e.g. the first company field gives "CODE=CODE:@!" and the
// unlabelled second address line gives "=ADDR2".
std::vector<std::string> labels(const std::vector<codes::FormField>& f) {
    std::vector<std::string> v;
    for (const auto& x : f) v.push_back(x.label + "=" + x.field + (x.picture.empty() ? "" : ":" + x.picture));
    return v;
}

TEST_F(EditorTest, EachFormHasItsTablesFieldsLabelsAndPictures) {
    // These settings feed the forms: with CUNIT "sqm" the product form expects the labels
    // "Kg./sqm" and "PRICE/sqm", its four price pictures equal FPRCPIC, and with CTABLE "Quarry"
    // the fifth form's name label is expected as "QUARRY".
    cx.setText("CUNIT", "sqm");
    cx.setText("FPRCPIC", "99,999.9999");
    cx.setText("CTABLE", "Quarry");
    EXPECT_EQ(labels(codes::formFields(1, cx)),
              (std::vector<std::string>{"CODE=CODE:@!", "COMPANY=NAME", "ADDRESS=ADDR1", "=ADDR2", "PLACE=PLACE1",
                                        "=PLACE2", "REMARK=REMARKS"}));
    EXPECT_EQ(labels(codes::formFields(2, cx)),
              (std::vector<std::string>{"CODE=CODE:@!", "PRODUCT=NAME", "Kg./sqm=RATE:99,999.999",
                                        "PRICE/Kg.=PRICE_K:99,999.9999", "PRICE/TON=PRICE_T:99,999.9999",
                                        "PRICE/sqm=PRICE_Q:99,999.9999", "PRICE/TRIP=PRICE_C:99,999.9999",
                                        "REMARK=REMARKS"}));
    auto type = codes::formFields(3, cx);
    EXPECT_EQ(labels(type),
              (std::vector<std::string>{"CODE=CODE:@!", "TYPE=NAME", "NUMBER=QIN:9999999999",
                                        "TICKET No.=QOUT:9999999999", "PRICING=FACTOR:9", "REMARK=REMARKS"}));
    // Index 4 of the type form is PRICING on FACTOR; its hint names the five accepted codes 0 to
    // 4.
    EXPECT_EQ(type[4].hint, "(0=FREE,1=Kg.,2=TON,3=sqm,4=TRIP)");
    EXPECT_EQ(labels(codes::formFields(4, cx)),
              (std::vector<std::string>{"TRUCK No.=CODE:@!", "DESCRIPTION=NAME", "DRIVER=DRIVER",
                                        "WEIGHT=WEIGHT:999999", "REMARK=REMARKS"}));
    EXPECT_EQ(labels(codes::formFields(5, cx)),
              (std::vector<std::string>{"CODE=CODE:@!", "QUARRY=NAME", "DESCRIPTION=DESCRIP", "REMARK=REMARKS"}));
    EXPECT_EQ(labels(codes::formFields(6, cx)), (std::vector<std::string>{"CODE=CODE:@!", "REPORT=NAME"}));
    EXPECT_EQ(labels(codes::formFields(7, cx)),
              (std::vector<std::string>{"CODE=CODE:@!", "USER=NAME", "REMARK=REMARKS"}));

    // The truck's weight is read-only unless CTRKHIS is "1".
    for (const char* trkhis : {"0", "1", "", "2"}) {
        // Only the exact text "1" makes WEIGHT (index 3 of the truck form) editable; "0", an empty
        // setting and "2" all keep it read-only.
        cx.setText("CTRKHIS", trkhis);
        EXPECT_EQ(codes::formFields(4, cx)[3].readOnly, std::string(trkhis) != "1") << trkhis;
    }
}

TEST_F(EditorTest, TheCodeMayNotBeEmptyNorTakenByAnotherRecordDeletedOrNot) {
    // DEL is marked deleted by add's deletedCodes, so the table holds a deleted record whose code
    // must still count as taken.
    addCodes("Company", {{"B10", "ONE"}, {"B20", "TWO"}, {"DEL", "GONE"}}, {"DEL"});
    codes::BrowserSession& s = browse(1);
    // Leaving the code field with "B20" puts the list on B20, so the EDIT below opens that record.
    s.codeFieldLeft("B20");
    struct Case {
        const char* typed;
        bool leaves;
        bool message;  // "REPLICATION DATA !"
    };
    // Each case gives what is typed into the code, whether leaving the field succeeds, and whether
    // the duplicate warning appears; a blank code is refused without any message.
    const Case editCases[] = {
        {"B20", true, false},                                                 // its own code, though it exists
        {"b20  ", true, false},                                               // the same once upper-cased
        {"B10", false, true},   {"b10", false, true},  {"DEL", false, true},  // a deleted record still holds its code
        {"", false, false},     {"   ", false, false}, {"B30", true, false},
    };
    // The scripted operator runs this callback when EDIT shows the form; everything inside happens
    // while the form is open.
    picker.editors.push_back([&](codes::EditorSession& e) {
        EXPECT_FALSE(s.enterBound()) << "Enter is not the list's while a form is open";
        EXPECT_EQ(e.title(), "  UPDATE DATA");
        EXPECT_EQ(rtrim(e.values[0].str()), "B20");
        for (const Case& c : editCases) {
            SCOPED_TRACE(c.typed);
            e.values[0] = Value::text(c.typed);
            EXPECT_EQ(e.leave(0), c.leaves);
            EXPECT_EQ(messages(), c.message ? std::vector<std::string>{"  WARNNING !|REPLICATION DATA !"}
                                            : std::vector<std::string>{});
            // Each duplicate lookup must bring the table back to B20, or a later SAVE would write
            // over the record it landed on.
            EXPECT_EQ(rtrim(s.table().get("CODE").str()), "B20") << "back on the record being edited";
        }
        // The name may not be left empty.
        e.values[1] = Value::text("  ");
        // A name of blanks only is refused like an empty one.
        EXPECT_FALSE(e.leave(1));
        e.values[1] = Value::text("TWO");
        EXPECT_TRUE(e.leave(1));
        EXPECT_TRUE(e.leave(2));  // no rule
        e.CANCEL();
    });
    // EDIT runs the queued callback once and, after its CANCEL, stays on B20.
    s.EDIT();
    EXPECT_EQ(picker.editorsShown, 1);
    EXPECT_EQ(highlighted(s), "B20");

    // In append mode every existing code is taken.
    picker.editors.push_back([&](codes::EditorSession& e) {
        EXPECT_EQ(e.title(), "  APPEND NEW DATA");
        // An append form starts with every field blank.
        for (std::size_t i = 0; i < e.values.size(); ++i) EXPECT_EQ(rtrim(e.values[i].str()), "") << i;
        e.values[0] = Value::text("B20");
        EXPECT_FALSE(e.leave(0));
        e.values[0] = Value::text("DEL");
        EXPECT_FALSE(e.leave(0));
        e.values[0] = Value::text("B25");
        EXPECT_TRUE(e.leave(0));
        e.CANCEL();
    });
    s.ADD();
    // Two warnings from the append form: one for B20 and one for the deleted DEL.
    EXPECT_EQ(messages().size(), 2u);
    // Neither the cancelled edit nor the cancelled append changed a record, and DEL is still
    // there, deleted.
    EXPECT_EQ(stored("Company"), (std::vector<std::string>{"B10|ONE", "B20|TWO", "*DEL|GONE"}));
    EXPECT_EQ(highlighted(s), "B20") << "a cancelled append goes back to the row it was on";
}

TEST_F(EditorTest, PricingTakesOnlyZeroToFour) {
    addCodes("Cartype", {{"6W", "SIX"}});
    codes::BrowserSession& s = browse(3);
    picker.editors.push_back([&](codes::EditorSession& e) {
        ASSERT_EQ(e.fields()[4].field, "FACTOR");
        for (const char* v : {"0", "1", "2", "3", "4"}) {
            e.values[4] = Value::text(v);
            EXPECT_TRUE(e.leave(4)) << v;
        }
        for (const char* v : {"5", "9", " ", "", "A", "-"}) {
            e.values[4] = Value::text(v);
            EXPECT_FALSE(e.leave(4)) << '"' << v << '"';
        }
    });
    s.EDIT();
    EXPECT_EQ(picker.editorsShown, 1);
}

TEST_F(EditorTest, SaveWritesTheFormAndCancelOrAnEmptyCodeWritesNothing) {
    addCodes("Product", {{"SAND", "WASHED SAND"}, {"ZINC", "ZINC"}});
    codes::BrowserSession& s = browse(2);
    // CGOTOP(1) moves to the last row, ZINC, so the checks after each ADD can see where the list
    // returns.
    s.CGOTOP(1);  // on ZINC

    // Append: every field written, the code upper-cased, numbers at the field's decimals.
    picker.editors.push_back([&](codes::EditorSession& e) {
        // RATE is numeric, 10 wide with 3 decimals, which matches the picture 99,999.999, and it
        // starts at zero on an append.
        EXPECT_EQ(e.type(2), 'N');
        EXPECT_EQ(e.width(2), 10);
        EXPECT_EQ(e.decimals(2), 3);
        EXPECT_EQ(e.values[2].num(), 0.0);
        e.values[0] = Value::text("gravel");
        EXPECT_TRUE(e.leave(0));
        e.values[1] = Value::text("CRUSHED STONE");
        // Values carry their own decimals here; stored reads them back through to_string, so 1.6
        // shows as "1.600000".
        e.values[2] = Value::number(1.6, 3);
        e.values[3] = Value::number(0.42, 2);
        e.values[6] = Value::number(5200, 2);
        e.values[7] = Value::text("NEW");
        e.SAVE();
    });
    s.ADD();
    // GRAVEL sorts first in code order; the older rows show RATE 0 because addCodes wrote only
    // CODE and NAME.
    EXPECT_EQ(stored("Product", "RATE"), (std::vector<std::string>{"GRAVEL|CRUSHED STONE|1.600000",
                                                                   "SAND|WASHED SAND|0.000000", "ZINC|ZINC|0.000000"}));
    EXPECT_EQ(stored("Product", "PRICE_C")[0], "GRAVEL|CRUSHED STONE|5200.000000");
    EXPECT_EQ(highlighted(s), "GRAVEL");

    // SAVE with the code left empty stores nothing and goes back to the row it was on.
    s.CGOTOP(1);
    picker.editors.push_back([](codes::EditorSession& e) {
        e.values[1] = Value::text("NOTHING");
        e.SAVE();
    });
    s.ADD();
    // CANCEL, and a form closed by its close box, store nothing either.
    picker.editors.push_back([](codes::EditorSession& e) {
        e.values[0] = Value::text("NEWONE");
        e.values[1] = Value::text("NEW");
        e.CANCEL();
    });
    s.ADD();
    // A callback that presses neither SAVE nor CANCEL stands for a form shut by its close box, so
    // the rename must not be stored.
    picker.editors.push_back([](codes::EditorSession& e) { e.values[1] = Value::text("RENAMED"); });
    s.EDIT();
    EXPECT_EQ(stored("Product").size(), 3u);
    EXPECT_EQ(stored("Product")[2], "ZINC|ZINC");
    EXPECT_EQ(highlighted(s), "ZINC");
    // The table's own count is still 3, so no blank record was appended and then left behind.
    EXPECT_EQ(s.table().recCount(), 3u);

    // Edit: the changed fields are written under a lock, released afterwards.
    picker.editors.push_back([](codes::EditorSession& e) {
        e.values[1] = Value::text("ZINC SHEETS");
        e.values[4] = Value::number(990.5, 2);
        e.SAVE();
    });
    s.EDIT();
    EXPECT_EQ(stored("Product", "PRICE_T")[2], "ZINC|ZINC SHEETS|990.500000");
    // The record lock taken for the write is gone once EDIT returns.
    EXPECT_TRUE(s.table().dbf().lockedRecords().empty());
    EXPECT_EQ(highlighted(s), "ZINC");
}

// SAVE runs the check of every field, not only of the field it was pressed from: a form
// whose code, name or pricing would be refused on leaving its field stays open, shows what
// leaving would have shown, and stores nothing until it is put right.
TEST_F(EditorTest, SaveRunsTheCheckOfEveryField) {
    addCodes("Company", {{"ABC", "ALPHA"}, {"ABD", "DELTA"}});
    addCodes("Cartype", {{"6W", "SIX"}});
    struct Case {
        int table;
        bool append;
        std::vector<std::pair<int, const char*>> typed;  // field, text
        std::vector<std::string> messages;
    };
    // Every case is refused at SAVE; the expected messages are exactly those that leaving the
    // offending field would show, and none for a missing or blank code or name.
    const Case cases[] = {
        {1, true, {{0, "NEWCO"}}, {}},                                                   // no name
        {1, true, {{0, "NEWCO"}, {1, "   "}}, {}},                                       // a blank name
        {1, true, {{0, ""}, {1, "NAMED"}}, {}},                                          // no code
        {1, false, {{0, "ABD"}}, {"  WARNNING !|REPLICATION DATA !"}},                   // another's code
        {1, true, {{0, "abc"}, {1, "NEW ALPHA"}}, {"  WARNNING !|REPLICATION DATA !"}},  // taken, upper-cased
        {3, false, {{4, "7"}}, {}},                                                      // pricing 0 to 4 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + (c.append ? " append " : " edit ") + c.typed[0].second);
        codes::BrowserSession& s = browse(c.table);
        const std::string file = c.table == 1 ? "Company" : "Cartype";
        const std::vector<std::string> before = stored(file, c.table == 3 ? "FACTOR" : "");
        // Starts true so that a callback which never runs also fails the check below.
        bool closedBySave = true;
        picker.editors.push_back([&](codes::EditorSession& e) {
            for (const auto& [field, text] : c.typed) e.values[static_cast<std::size_t>(field)] = Value::text(text);
            e.SAVE();
            // closing() tells whether SAVE actually closed the form.
            closedBySave = e.closing();
            EXPECT_EQ(messages(), c.messages);
        });
        if (c.append)
            s.ADD();
        else
            s.EDIT();
        EXPECT_FALSE(closedBySave) << "the form stays open";
        EXPECT_EQ(stored(file, c.table == 3 ? "FACTOR" : ""), before) << "nothing stored";
        // Dropping the session and closing every area lets the next case's browse open its table
        // afresh.
        session_.reset();
        cx.areas().closeAll();
    }

    // Put right, the same SAVE stores.
    codes::BrowserSession& s = browse(1);
    picker.editors.push_back([&](codes::EditorSession& e) {
        e.values[0] = Value::text("NEWCO");
        // The first SAVE is refused for the missing name; the same form then saves once the name
        // is filled in.
        e.SAVE();
        EXPECT_FALSE(e.closing());
        e.values[1] = Value::text("NEW COMPANY");
        e.SAVE();
        EXPECT_TRUE(e.closing());
    });
    s.ADD();
    EXPECT_EQ(stored("Company"), (std::vector<std::string>{"ABC|ALPHA", "ABD|DELTA", "NEWCO|NEW COMPANY"}));
}

TEST_F(EditorTest, EditingLeavesFieldsItDidNotChangeAsAnotherWorkstationLeftThem) {
    // QIN 41 and QOUT 17 give the counters known values for the form to load.
    add("Cartype", {{{"CODE", Value::text("6W")},
                     {"NAME", Value::text("SIX")},
                     {"QIN", Value::integer(41, 10)},
                     {"QOUT", Value::integer(17, 10)},
                     {"FACTOR", Value::text("2")}}});
    codes::BrowserSession& s = browse(3);
    picker.editors.push_back([&](codes::EditorSession& e) {
        EXPECT_EQ(e.values[2].num(), 41);
        // Meanwhile a weigh-in elsewhere advances the type's counter.
        auto other = store::Table::open(site.folder() + "Cartype", store::OpenMode{true, false});
        ASSERT_TRUE(other->lockCurrent());
        other->put("QIN", Value::integer(42, 10));
        other->commit();
        other->unlock();
        other->close();
        e.values[1] = Value::text("SIX WHEELS");
        // Only the changed NAME is written, so QIN keeps the 42 written elsewhere instead of the
        // stale 41 on the form.
        e.SAVE();
    });
    s.EDIT();
    EXPECT_EQ(stored("Cartype", "QIN"), std::vector<std::string>{"6W|SIX WHEELS|42.000000"});

    // A counter the operator sets is written.
    picker.editors.push_back([&](codes::EditorSession& e) {
        // A counter the operator changes is written, while the untouched QIN keeps 42.
        e.values[3] = Value::integer(100, 10);
        e.SAVE();
    });
    s.EDIT();
    EXPECT_EQ(stored("Cartype", "QOUT"), std::vector<std::string>{"6W|SIX WHEELS|100.000000"});
    EXPECT_EQ(stored("Cartype", "QIN"), std::vector<std::string>{"6W|SIX WHEELS|42.000000"});
}

TEST_F(EditorTest, TheUserFormOffersPasswordAndRightsToRightFourteenWhenEditing) {
    addCodes("Userlist", {{"ADMIN", "ADMINISTRATOR"}, {"CLERK", "SHIFT CLERK"}});
    codes::BrowserSession& s = browse(7);
    // Puts the list on CLERK, the record the form will edit.
    s.codeFieldLeft("CLERK");
    std::string passwordOn, rightsOn;
    // The hooks record which record is current when each dialog opens.
    picker.onPassword = [&] { passwordOn = rtrim(cx.areas().current().get("CODE").str()); };
    picker.onRights = [&] { rightsOn = rtrim(cx.areas().current().get("CODE").str()); };
    picker.editors.push_back([&](codes::EditorSession& e) {
        EXPECT_TRUE(e.userButtons());
        // A code typed and checked first: the dialogs still act on the record on the form.
        e.values[0] = Value::text("ADMIN");
        // ADMIN is refused and its warning is discarded; selecting area 1 then moves the current
        // area away from the table.
        EXPECT_FALSE(e.leave(0));
        messages();
        cx.areas().select(1);
        // Both dialogs must still act on CLERK, not on the typed code or on whatever area is
        // selected.
        e.PASSWORD();
        e.TRUSTEE();
        e.CANCEL();
    });
    s.EDIT();
    EXPECT_EQ(passwordOn, "CLERK");
    EXPECT_EQ(rightsOn, "CLERK");

    // Appending, or without right 14: SAVE and CANCEL only.
    picker.editors.push_back([&](codes::EditorSession& e) {
        EXPECT_FALSE(e.userButtons());
        // With no user buttons, PASSWORD shows nothing: passwordsShown stays 1.
        e.PASSWORD();
    });
    s.ADD();
    // Rights 4 and 13 without 14 also hide the buttons when editing.
    cx.setText("CTRUSTEE", rightsWith({4, 13}));
    picker.editors.push_back([&](codes::EditorSession& e) { EXPECT_FALSE(e.userButtons()); });
    s.EDIT();
    // Three forms, but each dialog only once, from the first edit.
    EXPECT_EQ(picker.editorsShown, 3);
    EXPECT_EQ(picker.passwordsShown, 1);
    EXPECT_EQ(picker.rightsShown, 1);
}

TEST_F(EditorTest, EditModePastTheLastRecordHasNothingToEdit) {
    codes::BrowserSession& s = browse(1);
    // The Company table was left empty, so the list is already past its last row.
    ASSERT_TRUE(s.list().pastEnd());
    // Built directly rather than through EDIT, so begin is called with no record under the list.
    codes::EditorSession e(cx, picker, 1, s.list(), false);
    // begin refuses and shows the out-of-data message, so no form would open.
    EXPECT_FALSE(e.begin());
    EXPECT_EQ(messages(), std::vector<std::string>{"  DATA UPDATING...|OUT OF DATA !"});
}

}  // namespace
}  // namespace codestest
