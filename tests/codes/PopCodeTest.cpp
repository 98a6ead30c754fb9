// POPCODE: the pick list of a code field and the maintenance list of the menu, on the
// headless sessions with a scripted operator.
#include <filesystem>

#include "CodesFixture.h"

namespace codestest {
namespace {

class PopCodeTest : public CodesTest {
protected:
    void SetUp() override {
        CodesTest::SetUp();
        addCodes("Company", {{"ABC", "ALPHA BRAVO"}, {"ABD", "ALPHA DELTA"}, {"XYZ", "XRAY"}, {"OLD", "GONE"}},
                 {"OLD"});
        // The calling screen's own table, selected when it calls the pick list.
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "Product", "code", false, "Product", "Product"));
    }
};

TEST_F(PopCodeTest, PickModeOpensTheListOnlyWhenTheCodeIsNotTypedInFull) {
    struct Case {
        const char* typed;
        bool window;          // the list opened
        const char* filter;   // the CODE filter it opened with (trimmed)
        const char* current;  // the row it opened on
    };
    const Case cases[] = {
        {"ABC", false, "", ""},
        {"abc       ", false, "", ""},  // upper-cased, as the field holds it with its blanks
        {"OLD", false, "", ""},         // a deleted code typed exactly is accepted too
        {"AB", true, "AB", "ABC"},      // only ABC and ABD begin with AB
        {"ab  ", true, "AB", "ABC"},
        {"X", true, "X", "XYZ"},
        {"", true, "", "ABC"},  // an empty field: the first row
        {"          ", true, "", "ABC"},
        {"Q", true, "", "ABC"},                 // nothing begins with it: the first row, no filter
        {"ABCDEFGHIJKLMNOP", true, "", "ABC"},  // more than a code holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string filter = "-", current = "-", search = "-";
        picker.listsShown = 0;
        picker.lists.push_back([&](codes::BrowserSession& s) {
            filter = rtrim(s.cGet1);
            search = s.cGet2;
            current = highlighted(s);
            EXPECT_EQ(s.cGet1.size(), 20u);
        });
        codes::PickResult r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 1, c.typed, "CPICKED", "Product");
        picker.lists.clear();
        EXPECT_EQ(picker.listsShown, c.window ? 1 : 0);
        if (c.window) {
            EXPECT_EQ(filter, c.filter);
            EXPECT_EQ(current, c.current);
            EXPECT_EQ(search, std::string(20, ' '));
            // Closed without OK: exactly what was typed comes back and the field fails.
            EXPECT_FALSE(r.accepted);
            EXPECT_EQ(r.value, c.typed);
        } else {
            EXPECT_TRUE(r.accepted);
            EXPECT_EQ(r.value, codes::upperCode(rtrim(c.typed)) + std::string(10 - rtrim(c.typed).size(), ' '))
                << "the code as stored";
        }
        EXPECT_EQ(cx.text("CPICKED"), r.value);
        EXPECT_EQ(cx.areas().current().alias(), "PRODUCT") << "the caller's alias again";
        EXPECT_NE(cx.areas().areaOf("Company"), 0) << "the table stays open for the caller";
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(PopCodeTest, EnterAndOkOnTheHighlightedRow) {
    // Enter on a live row accepts it.
    picker.lists.push_back([](codes::BrowserSession& s) {
        s.CGOTOP(1);  // XYZ, the last row
        s.enter();
        EXPECT_TRUE(s.closing());
    });
    codes::PickResult r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 1, "A");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(rtrim(r.value), "XYZ");

    // Enter on a deleted row refuses it; OK on the same row accepts it.
    picker.lists.push_back([&](codes::BrowserSession& s) {
        s.codeFieldLeft("old");
        ASSERT_EQ(highlighted(s), "OLD");
        EXPECT_EQ(rtrim(s.cGet1), "OLD");
        s.enter();
        EXPECT_FALSE(s.closing());
        EXPECT_EQ(messages(), std::vector<std::string>{"  CODE TABLE SECTION|DELETED RECORD !"});
        s.doubleClick();
        EXPECT_FALSE(s.closing());
        messages();
        s.OK();
    });
    r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 1, "Q");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(rtrim(r.value), "OLD");

    // A double click on a live row accepts it.
    picker.lists.push_back([](codes::BrowserSession& s) {
        s.list().down();
        s.doubleClick();
    });
    r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 1, "AB");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(rtrim(r.value), "ABD");
}

TEST_F(PopCodeTest, AnEmptyTableGivesNothingToAccept) {
    picker.lists.push_back([](codes::BrowserSession& s) {
        EXPECT_TRUE(s.list().pastEnd());
        s.enter();  // past the last row: nothing
        EXPECT_FALSE(s.closing());
        s.OK();
    });
    codes::PickResult r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 6, "DAILY", "", "Product");
    EXPECT_FALSE(r.accepted) << "no row, no code: the field keeps what was typed";
    EXPECT_EQ(r.value, "DAILY");
    EXPECT_TRUE(messages().empty()) << "an empty list is no failed search";
}

TEST_F(PopCodeTest, MaintenanceModeClosesEveryTableAndAMissingTableIsReported) {
    std::string title;
    picker.lists.push_back([&](codes::BrowserSession& s) {
        title = s.title();
        EXPECT_EQ(s.mode(), codes::PopMode::Maintenance);
        EXPECT_EQ(highlighted(s), "ABC");
    });
    codes::PickResult r = codes::POPCODE(cx, picker, codes::PopMode::Maintenance, 1);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(title, "  COMPANY CODE TABLE");
    EXPECT_EQ(cx.areas().areaOf("Company"), 0);
    EXPECT_EQ(cx.areas().areaOf("Product"), 0) << "mode 1 closes every table";

    // A table whose file is missing: the open's message, no list.
    std::filesystem::remove(site.folder() + "Subcon.dbf");
    store::HelperContext hc = cx.helpers();
    ASSERT_TRUE(store::OPEN(hc, site.folder(), "Product", "code", false, "Product", "Product"));
    r = codes::POPCODE(cx, picker, codes::PopMode::PickList, 5, "G1", "", "Product");
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.value, "G1");
    EXPECT_EQ(messages(), std::vector<std::string>{"  FILE OPEN ROUTINE|FILE:Subcon NOT FOUND !"});
    EXPECT_EQ(picker.listsShown, 1);
    // The calling screen keeps its tables and its selection.
    EXPECT_NE(cx.areas().areaOf("Product"), 0);
    EXPECT_EQ(cx.areas().current().alias(), "PRODUCT");

    r = codes::POPCODE(cx, picker, codes::PopMode::Maintenance, 5);
    EXPECT_EQ(cx.areas().areaOf("Product"), 0);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PopCodeTest, TitlesAndColumnsOfTheSevenTables) {
    cx.setText("CTABLE", "Quarry");
    struct Case {
        int table;
        const char* title;
        std::vector<std::string> headings;
    };
    const Case cases[] = {
        {1, "  COMPANY CODE TABLE", {"  CODE", "  COMPANY"}},
        {2, "  PRODUCT CODE TABLE", {"  CODE", "  PRODUCT"}},
        {3, "  TYPE CODE TABLE", {"  CODE", "  TYPE"}},
        {4, "  TRUCK CODE TABLE", {"  TRUCK No.", "  DESCRIPTION", "WEIGHT  "}},
        {5, "  QUARRY CODE TABLE", {"  CODE", "QUARRY"}},
        {6, "  REPORT CODE TABLE", {"  CODE", "  REPORT"}},
        {7, "  USER CODE TABLE", {"  CODE", "  USER"}},
    };
    for (const Case& c : cases) {
        picker.lists.push_back([&](codes::BrowserSession& s) {
            EXPECT_EQ(s.title(), c.title);
            std::vector<std::string> h;
            for (const auto& col : s.list().columns()) h.push_back(col.heading);
            EXPECT_EQ(h, c.headings);
        });
        codes::POPCODE(cx, picker, codes::PopMode::Maintenance, c.table);
    }
    EXPECT_EQ(picker.listsShown, 7);
    const auto truck = codes::codeTable(4, "x").columns;
    EXPECT_EQ(truck[0].width, 120);
    EXPECT_EQ(truck[1].width, 200);
    EXPECT_EQ(truck[2].width, 80);
    EXPECT_EQ(truck[2].align, ui::Align::Right);
}

}  // namespace
}  // namespace codestest
