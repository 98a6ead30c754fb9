// The selection of transactions: the dialog's defaults, the values set by name, the text
// comparison of the ranges and the test of a record in its order, on real tables.
#include <set>

#include "ReportFixture.h"
#include "reports/ReportData.h"

namespace reportstest {
namespace {

using reports::Selection;

class SelectionTest : public ReportFixture {
protected:
    // The tickets the report data table gets for a selection.
    std::vector<std::string> selected(const Selection& s) {
        // Indexing by TICKET1 makes the rows come back in ticket order whatever the order of the
        // fill, and data() trims each value.
        EXPECT_TRUE(reports::openReportData(cx));
        reports::fillReportData(cx, s, {});
        reports::indexReportData(cx, "TICKET1");
        return data({"TICKET1"});
    }
    // Uses the same ten-digit zero padding as addTransaction, so ticket(3) is "0000000003", the
    // third transaction added.
    static std::string ticket(int n) {
        char b[16];
        std::snprintf(b, sizeof b, "%010d", n);
        return b;
    }
};

TEST_F(SelectionTest, DefaultsAreTodayEveryCodeAndEveryTruck) {
    // Opens the report tables, which the defaults read their first and last codes from, then takes
    // a fresh default so the overrides in selection() are left out.
    Selection s = selection("", 0, 0);
    s = reports::defaultSelection(cx);
    // Both dates are today by the fixture's clock. The code ranges run from the first code to the
    // last, padded to ten characters, and the truck range runs from twenty blanks to twenty 0xF9
    // bytes.
    EXPECT_EQ(s.dDayBeg, day(2024, 3, 5));
    EXPECT_EQ(s.dDayEnd, day(2024, 3, 5));
    EXPECT_EQ(s.cTimBeg, "00:00:00");
    EXPECT_EQ(s.cTimEnd, "24:00:00");
    EXPECT_EQ(s.cNumBeg, "0000000000");
    EXPECT_EQ(s.cTicEnd, "9999999999");
    EXPECT_EQ(s.cTypBeg, "T01       ");
    EXPECT_EQ(s.cTypEnd, "T02       ");
    EXPECT_EQ(s.cComBeg, "C01       ");
    EXPECT_EQ(s.cComEnd, "C03       ");
    EXPECT_EQ(s.cProEnd, "P02       ");
    EXPECT_EQ(s.cTabBeg, "S01       ");
    EXPECT_EQ(s.cTruBeg, std::string(20, ' '));
    EXPECT_EQ(s.cTruEnd, std::string(20, '\xF9'));
    EXPECT_EQ(s.cEject, "N");
}

TEST_F(SelectionTest, ValuesSetByNameAreCheckedAsTheirFieldsCheckThem) {
    struct Case {
        const char* name;
        const char* text;
        std::string want;  // the value afterwards, or the start of the refusal
        bool ok;
    };
    // Names match without regard to case. Times take hh:mm, hh:mm:ss, or a run of four or six
    // digits, while five digits or "6:15" are refused. Dates need the slashes, and a two-digit
    // year is placed by the epoch. Both accepted dates mean 31 December 2023, and their `want` is
    // left empty.
    const Case cases[] = {
        {"cEject", "y", "Y", true},
        {"CEJECT", "N", "N", true},
        {"cEject", "X", "cEject MUST BE Y OR N", false},
        {"cNumBeg", "123", "0000000123", true},
        {"cTicEnd", "9999999999", "9999999999", true},
        {"cNumEnd", "12A", "cNumEnd MUST BE UP TO 10 DIGITS", false},
        {"cNumEnd", "12345678901", "cNumEnd MUST BE UP TO 10 DIGITS", false},
        {"cTimEnd", "17:30", "17:30:00", true},
        {"cTimBeg", "06:15:30", "06:15:30", true},
        {"cTimBeg", "6:15", "cTimBeg MUST BE A TIME hh:mm:ss", false},
        {"cTimEnd", "240000", "24:00:00", true},  // the digits alone, as typed into the field
        {"cTimEnd", "0615", "06:15:00", true},
        {"cTimEnd", "06150", "cTimEnd MUST BE A TIME hh:mm:ss", false},
        {"cComBeg", "c02", "C02       ", true},
        {"cTabBeg", "", "          ", true},
        {"cProEnd", "ABCDEFGHIJK", "cProEnd IS LONGER THAN 10 CHARACTERS", false},
        {"cTruEnd", "80-", "80-                 ", true},
        {"dDayBeg", "31/12/2023", "", true},
        // As the DATE field reads it: the picture gives the slashes, a digit run is none.
        {"dDayBeg", "31122023", "dDayBeg MUST BE A DATE dd/mm/yyyy", false},
        {"dDayBeg", "31/12/23", "", true},  // the year placed by the epoch, as the field places it
        {"dDayEnd", "3112202", "dDayEnd MUST BE A DATE dd/mm/yyyy", false},
        {"dDayEnd", "31/02/2024", "dDayEnd MUST BE A DATE dd/mm/yyyy", false},
        {"cFoo", "1", "NO SELECTION VALUE cFoo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // A fresh Selection for each case keeps one case from leaking into the next.
        Selection s;
        std::string why = reports::setSelectionValue(s, c.name, c.text, cx.rt().settings);
        if (!c.ok) {
            EXPECT_EQ(why, c.want);
            continue;
        }
        EXPECT_EQ(why, "");
        // Publishing makes the values readable by name. Date values are compared by day number,
        // other values by their text.
        reports::publishSelection(cx.rt(), s);
        const Value& v = cx.rt().get(c.name);
        if (v.isDate())
            EXPECT_EQ(v.jdn(), day(2023, 12, 31));
        else
            EXPECT_EQ(v.str(), c.want);
    }
    // Releasing removes the published values, so cEject reads as nil afterwards.
    reports::releaseSelection(cx.rt());
    EXPECT_TRUE(cx.rt().get("cEject").isNil());
}

TEST_F(SelectionTest, TextsCompareByTheSystemsRule) {
    struct Case {
        const char *a, *b;
        int want;
    };
    // The rules these cases show: `a` equals `b` when `b` is a prefix of it, so "ABC" equals ""
    // and "ABCD" equals "ABC"; a shorter `a` sorts first; and bytes above 0x7F sort after ASCII.
    const Case cases[] = {{"ABC", "ABC", 0}, {"ABCD", "ABC", 0}, {"ABC", "ABCD", -1}, {"ABC", "", 0},
                          {"", "ABC", -1},   {"ABC ", "ABC", 0}, {"ABC", "ABC ", -1}, {"ABD", "ABC", 1},
                          {"\xF9", "9", 1},  {"A", "\xA1", -1}};
    for (const Case& c : cases) EXPECT_EQ(reports::compareText(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

// The bounds apply to the date and time taken together, and both ends are included. In the second
// case, 30 Dec 23:59:59 through 31 Jan 12:00:00 takes 1, 2 and 3, but not 4 at 12:00:01. An end of
// 24:00:00 takes the whole end day, and a start date after the end date takes nothing.
TEST_F(SelectionTest, EndTime2400TakesTheWholeEndDateAndRangesRunAcrossMonthsAndYears) {
    addTransaction({{"DAYOUT", Value::date(day(2023, 12, 30))}, {"TMOUT", Value::text("23:59:59")}});  // 1
    addTransaction({{"DAYOUT", Value::date(day(2023, 12, 31))}, {"TMOUT", Value::text("00:00:00")}});  // 2
    addTransaction({{"DAYOUT", Value::date(day(2024, 1, 1))}, {"TMOUT", Value::text("12:00:00")}});    // 3
    addTransaction({{"DAYOUT", Value::date(day(2024, 1, 31))}, {"TMOUT", Value::text("12:00:01")}});   // 4
    addTransaction({{"DAYOUT", Value::date(day(2024, 2, 1))}, {"TMOUT", Value::text("23:59:59")}});    // 5
    addTransaction({{"DAYOUT", Value::date(day(2024, 2, 2))}, {"TMOUT", Value::text("00:00:00")}});    // 6
    struct Case {
        std::int32_t from, to;
        const char *timeFrom, *timeTo;
        std::vector<int> want;
    };
    const Case cases[] = {
        {day(2023, 12, 31), day(2024, 2, 1), "00:00:00", "24:00:00", {2, 3, 4, 5}},
        {day(2023, 12, 30), day(2024, 1, 31), "23:59:59", "12:00:00", {1, 2, 3}},
        {day(2024, 1, 1), day(2024, 1, 31), "12:00:00", "12:00:01", {3, 4}},
        {day(2024, 2, 1), day(2024, 2, 1), "00:00:00", "24:00:00", {5}},
        {day(2024, 2, 1), day(2024, 2, 1), "00:00:00", "23:59:58", {}},
        {day(2024, 2, 2), day(2023, 12, 30), "00:00:00", "24:00:00", {}},
    };
    for (const Case& c : cases) {
        // The report code has no effect on the selection, so "X" is enough.
        Selection s = selection("X", c.from, c.to);
        s.cTimBeg = c.timeFrom;
        s.cTimEnd = c.timeTo;
        std::vector<std::string> want;
        for (int n : c.want) want.push_back(ticket(n));
        EXPECT_EQ(selected(s), want) << xbase::dtos(c.from) << c.timeFrom << " .. " << xbase::dtos(c.to) << c.timeTo;
    }
}

// Transaction 8 fails only because cTicEnd is set below its TICKET2. The second selection drops
// cTicEnd, so 8 passes there.
TEST_F(SelectionTest, OnlyCompletedLiveTransactionsWithinEveryRangeAreTaken) {
    addTransaction({});  // 1 taken
    addTransaction({{"STAT", Value::text("1")},
                    {"TICKET2", Value::text("")},
                    {"DAYOUT", Value::date(0)},
                    {"TMOUT", Value::text("")}});                                        // 2 in process
    addTransaction({{"TRUCK", Value::text("")}});                                        // 3 no truck: taken
    addTransaction({{"TRUCK", Value::text(std::string(20, '\xF9'))}});                   // 4 the last truck: taken
    addTransaction({{"TRUCK", Value::text("\xA1\xA2-1234")}});                           // 5 Thai letters: taken
    addTransaction({{"COMPANY", Value::text("C09")}});                                   // 6 beyond the last company
    addTransaction({{"SUBCON", Value::text("")}});                                       // 7 no group: before S01
    addTransaction({{"TICKET2", Value::text("0000000100")}});                            // 8 ticket out of range
    addTransaction({{"CARTYPE", Value::text("T02")}, {"PRODUCT", Value::text("P02")}});  // 9 taken
    addTransaction({{"STAT", Value::text("3")}});                                        // 10 another status
    addTransaction({});                                                                  // 11 deleted below
    {
        // Record 11 is the eleventh append; it is marked deleted.
        auto w = store::Table::open(site.folder() + "WData", store::OpenMode{false, false});
        w->goTo(11);
        w->deleteRecord();
        w->close();
    }
    Selection s = selection("X");
    s.cTicEnd = "0000000099";
    // The default ranges exclude 6 (C09, after C03) and 7 (an empty subcon sorts before S01).
    EXPECT_EQ(selected(s), (std::vector<std::string>{ticket(1), ticket(3), ticket(4), ticket(5), ticket(9)}));

    // The number range on TICKET1 and a truck range by prefix.
    s = selection("X");
    s.cNumBeg = ticket(4);
    s.cNumEnd = ticket(9);
    s.cTruBeg = xbase::padTo("70", 20);
    s.cTruEnd = xbase::padTo("70-9", 20);
    EXPECT_EQ(selected(s), (std::vector<std::string>{ticket(8), ticket(9)}));
}

TEST_F(SelectionTest, TheConditionIsAskedAfterTheDeletionMarkAndBeforeTheStatus) {
    addTransaction({});
    addTransaction({{"STAT", Value::text("1")}});
    addTransaction({});
    {
        auto w = store::Table::open(site.folder() + "WData", store::OpenMode{false, false});
        w->goTo(3);
        w->deleteRecord();
        w->close();
    }
    Selection s = selection("X");
    // This is the WData area that selection() opened through openReportTables.
    store::Table& w = *cx.areas().table(cx.areas().areaOf("WData"));
    reports::TransactionFilter filter(s, w);
    std::vector<std::uint32_t> asked;
    std::vector<std::uint32_t> taken;
    // Order 0 walks the records in record-number order: 1, 2, 3.
    w.setOrder(0);
    for (w.goTop(); !w.eof(); w.skip())
        if (filter.selected(w, [&] {
                asked.push_back(w.recno());
                return w.recno() != 1;
            }))
            taken.push_back(w.recno());
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(taken.empty()) << "1 fails the condition, 2 is in process, 3 is deleted";
}

}  // namespace
}  // namespace reportstest
