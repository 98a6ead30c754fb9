// The weighing report dialog without its widgets: the defaults and the rows as they open,
// the check of every field (pick lists, the refused COD code, the free fields' values),
// START with the values entered, and the CSV copy ready before the preview shows.
#include <filesystem>

#include "ForwardPrinting.h"
#include "LayoutLines.h"
#include "ReportFixture.h"
#include "codes/ScriptedCodeScreens.h"
#include "reports/ReportDialogSession.h"

namespace reportstest {
namespace {

using reports::ReportOutcome;

class ReportDialogSessionTest : public ReportFixture {
protected:
    // Each pick list the dialog opens runs the next script queued in lists. With no script queued,
    // the list closes without a choice. listsShown counts every list opened.
    codes::ScriptedCodeScreens picker;

    ReportDialogSessionTest() {
        // COD02 exists in Replist, so its refusal in the field checks comes from its COD code, not
        // from a code that cannot be found.
        add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANY LIST")}});
        // BYCOMP groups by company under the index COMPANY+TICKET2, with ticket and net columns
        // and a net total. Both the START test and the CSV test print it.
        format("BYCOMP", {"INDEX COMPANY+TICKET2", "GROUP COMPANY", "CT 01 TICKET", "CD101 TICKET2", "CT 02 NET",
                          "CD302 NET", "CP 02 999,999"});
        cx.setText("CTABLE", "subcon");
    }
};

TEST_F(ReportDialogSessionTest, OpensWithTheDefaultsAndTheSound) {
    // The sound file only has to exist: four bytes are written, and the test checks that the file
    // was played asynchronously once open succeeded.
    std::filesystem::create_directories(site.folder() + "sounds");
    testsupport::TempDir::write(site.folder() + "sounds/TSound04.wav", "RIFF");
    cx.setText("CSOUND", "Y");
    reports::ReportDialogSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_EQ(site.sound.played.size(), 1u);
    EXPECT_NE(site.sound.played[0].find("TSound04.wav async"), std::string::npos) << site.sound.played[0];

    std::vector<std::string> labels;
    for (const auto& r : s.rows()) labels.push_back(r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"REPORT", "EJECT", "NUMBER", "TICKET No.", "DATE", "TIME", "TYPE",
                                                "COMPANY", "PRODUCT", "SUBCON", "TRUCK No."}));
    // The number and ticket ranges open from all zeros to all nines, the dates on the fixture's
    // day 05/03/2024, and the times from 00:00:00 to 24:00:00. Code fields are padded to 10
    // characters and truck numbers to 20.
    const std::pair<const char*, std::string> defaults[] = {
        {"cRepNam", "        "},
        {"cEject", "N"},
        {"cNumBeg", "0000000000"},
        {"cTicEnd", "9999999999"},
        {"dDayBeg", "05/03/2024"},
        {"dDayEnd", "05/03/2024"},
        {"cTimBeg", "00:00:00"},
        {"cTimEnd", "24:00:00"},
        {"cTypBeg", xbase::padTo("T01", 10)},
        {"cTypEnd", xbase::padTo("T02", 10)},
        {"cComBeg", xbase::padTo("C01", 10)},
        {"cComEnd", xbase::padTo("C03", 10)},
        {"cProEnd", xbase::padTo("P02", 10)},
        {"cTabEnd", xbase::padTo("S02", 10)},
        {"cTruBeg", std::string(20, ' ')},
        {"cTruEnd", std::string(20, '\xF9')},
    };
    for (const auto& [name, value] : defaults) EXPECT_EQ(s.value(name), value) << name;
}

TEST_F(ReportDialogSessionTest, ATableThatWillNotOpenKeepsTheDialogClosed) {
    // With Replist.dbf gone, open returns false, shows a message naming the report table, and
    // leaves no Company area in use.
    std::filesystem::remove(site.folder() + "Replist.dbf");
    reports::ReportDialogSession s(cx, picker);
    EXPECT_FALSE(s.open());
    EXPECT_NE(site.ui.lastText().find("REPORT TABLE"), std::string::npos) << site.ui.lastText();
    EXPECT_EQ(cx.areas().areaOf("Company"), 0) << "what was opened is closed again";
}

TEST_F(ReportDialogSessionTest, EveryFieldIsCheckedAsItIsLeft) {
    reports::ReportDialogSession s(cx, picker);
    ASSERT_TRUE(s.open());
    struct Case {
        const char* name;
        std::string typed;
        bool accepted;
        std::string value;        // the value afterwards
        std::string message;      // told to the operator, "" for none
        bool pickSecond = false;  // the operator takes the second row of the list that opens
    };
    // The cases share one session and run in order, so a refused value keeps whatever came before
    // it. cEject X keeps the Y just accepted, cComEnd ZZ keeps C02, and the bad date and time keep
    // their defaults.
    const Case cases[] = {
        {"cRepNam", "BYCOMP", true, "BYCOMP  ", ""},
        {"cRepNam", "COD02", false, "COD02   ", "INCORRECT REPORT CODE"},
        {"cRepNam", "NOSUCH", false, "NOSUCH  ", ""},               // the list closed without a choice
        {"cComBeg", "C", true, xbase::padTo("C02", 10), "", true},  // no such code: the list opens
        {"cComEnd", "C02", true, xbase::padTo("C02", 10), ""},
        {"cComEnd", "ZZ", false, xbase::padTo("C02", 10), ""},
        {"cTypEnd", "T01", true, xbase::padTo("T01", 10), ""},
        {"cTabBeg", "S02", true, xbase::padTo("S02", 10), ""},
        {"cEject", "Y", true, "Y", ""},
        {"cEject", "X", false, "Y", "EJECT MUST BE Y OR N"},
        {"cNumBeg", "125       ", true, "0000000125", ""},
        {"dDayBeg", "29/02/2024", true, "29/02/2024", ""},
        {"dDayEnd", "31/02/2024", false, "05/03/2024", "DATE MUST BE A DATE dd/mm/yyyy"},
        {"cTimEnd", "24:00:00", true, "24:00:00", ""},
        {"cTimBeg", "25:7", false, "00:00:00", "TIME MUST BE A TIME hh:mm:ss"},
        {"cTruBeg", "70-1234", true, xbase::padTo("70-1234", 20), ""},
    };
    for (const Case& c : cases) {
        // Clearing the messages for each case means lastText shows only what this field produced,
        // or an empty string.
        site.ui.shown.clear();
        // The script is queued before valid runs, so the list that C opens takes it: one row down,
        // then OK, picks C02, the second code.
        if (c.pickSecond) {
            picker.lists.push_back([](codes::BrowserSession& b) {
                b.list().down();
                b.OK();
            });
        }
        // valid both checks and stores. 125 is stored zero-filled to 10 as 0000000125. 29/02/2024
        // passes as a leap day, while 31/02/2024 is refused.
        EXPECT_EQ(s.valid(c.name, c.typed), c.accepted) << c.name << " " << c.typed;
        EXPECT_EQ(s.value(c.name), c.value) << c.name << " " << c.typed;
        EXPECT_EQ(site.ui.lastText(), c.message) << c.name << " " << c.typed;
        if (!c.message.empty()) {
            // Every message in these cases carries the section title, leading spaces included.
            EXPECT_EQ(site.ui.shown.back().title, "  REPORT SECTION");
        }
    }
    // NOSUCH, C and ZZ are not codes, so each opened a list. Only C's list had a script.
    EXPECT_EQ(picker.listsShown, 3) << "the lists of NOSUCH, C and ZZ";
    // The last report code tried was NOSUCH, which its list left unresolved, so no report name is
    // known.
    EXPECT_EQ(s.reportName(), "") << "no name for a code the list did not give";
}

TEST_F(ReportDialogSessionTest, StartPrintsWithTheValuesEnteredAndClosingReleasesThem) {
    addTransaction({{"COMPANY", Value::text("C01")}});
    addTransaction({{"COMPANY", Value::text("C02")}});
    addTransaction({{"COMPANY", Value::text("C03")}});
    {
        reports::ReportDialogSession s(cx, picker);
        ASSERT_TRUE(s.open());
        // With cRepNam still blank, START returns Blank and begins no job.
        EXPECT_EQ(s.START(printing), ReportOutcome::Blank) << "no report chosen";
        EXPECT_TRUE(printing.jobs.empty());
        ASSERT_TRUE(s.valid("cRepNam", "BYCOMP"));
        EXPECT_EQ(s.reportName(), "WEIGHING BY COMPANY");
        ASSERT_TRUE(s.valid("cComBeg", "C02"));
        std::vector<int> percents;
        reports::ReportOptions o;
        // Each progress report is recorded, and the callback returns true every time.
        o.progress = [&](const reports::ReportProgress& p) {
            percents.push_back(p.percent());
            return true;
        };
        EXPECT_EQ(s.START(printing, o), ReportOutcome::Printed) << site.ui.lastText();
        EXPECT_EQ(printing.jobs.back().request.printer, "REPORT") << "the report printer, found by name";
        EXPECT_FALSE(percents.empty());
        std::vector<std::string> t = texts();
        // Tickets follow the order the transactions were added, so C01's is 0000000001. The range
        // starting at C02 leaves it out.
        EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 0) << "below cComBeg";
        EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
        EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 1);
        EXPECT_EQ(cx.text("cComBeg"), xbase::padTo("C02", 10)) << "the values published for the format";
    }
    // Leaving the block destroyed the session, which released the published range values and
    // closed every table.
    EXPECT_TRUE(cx.rt().get("cComBeg").isNil()) << "released as the dialog closes";
    EXPECT_EQ(cx.areas().areaOf("WData"), 0) << "every table closed";
}

// A "D" code is a page-layout report: START runs it with the dialog's input box.
TEST_F(ReportDialogSessionTest, StartRunsAPageLayoutCodeWithTheInputBox) {
    addTransaction({{"COMPANY", Value::text("C02")}});
    add("Replist", {{"CODE", Value::text("DLIST")}, {"NAME", Value::text("LAYOUT LIST")}});
    // The INPUT setting asks for slot 3 with the title WHO. The answer lands in cDName[3], which
    // the LF line prints after the company.
    format("DLIST", {settingLine("I,INDEX", "ticket1"), settingLine("I,GROUP", "company"),
                     settingLine("I,BLOCK", "company"), "I,INPUT,3,'WHO','CHECKED BY','NOBODY'",
                     layoutLine('D', "LF", "SAYR1", "00100", "wdata->COMPANY+' '+TRIM(cDName[3])")});
    reports::ReportDialogSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.valid("cRepNam", "DLIST"));
    std::vector<std::string> asked;
    reports::ReportOptions o;
    // The input box receives the slot, the title and two more strings, which are unused here, and
    // gives the same answer to every question.
    o.inputBox = [&](int slot, const std::string& title, const std::string&, const std::string&) {
        asked.push_back(std::to_string(slot) + " " + title);
        return std::string("SOMCHAI");
    };
    EXPECT_EQ(s.START(printing, o), ReportOutcome::Printed) << site.ui.lastText();
    // The single INPUT line asks exactly one question.
    EXPECT_EQ(asked, std::vector<std::string>{"3 WHO"});
    std::vector<std::string> t = texts();
    // COMPANY is 10 characters wide, so C02 plus its padding and the added space give C02 followed
    // by eight spaces, then the answer.
    EXPECT_NE(std::find(t.begin(), t.end(), "C02        SOMCHAI"), t.end()) << ::testing::PrintToString(t);
}

TEST_F(ReportDialogSessionTest, TheCsvCopyIsWholeWhenThePreviewShows) {
    addTransaction({{"COMPANY", Value::text("C01")}});
    addTransaction({{"COMPANY", Value::text("C02")}});
    reports::ReportDialogSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.valid("cRepNam", "BYCOMP"));
    testsupport::TempDir dir;
    // The copy file already holds other text, so the check shows it was replaced in full by the
    // time the job ended.
    testsupport::TempDir::write(dir.file("copy.csv"), "left from before");
    reports::ReportOptions o;
    o.csvCopy = dir.file("copy.csv");
    // The job's end shows the preview: the copy must be whole by then.
    ForwardPrinting job(printing);
    std::string atEnd;
    // onEnd runs as the job ends, so reading the file there captures what the copy held when the
    // preview came up.
    job.onEnd = [&] { atEnd = testsupport::TempDir::read(o.csvCopy); };
    ASSERT_EQ(s.START(job, o), ReportOutcome::Printed) << site.ui.lastText();
    // The copy holds a UTF-8 byte order mark and a header row, then one detail row and one group
    // subtotal row per company, then the grand total of 18500 × 2 = 37000. Every line ends with CR
    // LF.
    EXPECT_EQ(atEnd,
              "\xEF\xBB\xBFrow,GROUP,TICKET,NET\r\n"
              "detail,C01,0000000001,18500\r\n"
              "group,C01,Subtotal  1 RECORDS,18500\r\n"
              "detail,C02,0000000002,18500\r\n"
              "group,C02,Subtotal  1 RECORDS,18500\r\n"
              "total,,GRAND TOTAL,37000\r\n");
}

}  // namespace
}  // namespace reportstest
