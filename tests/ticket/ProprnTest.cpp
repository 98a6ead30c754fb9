// PROPRN as the weighing screen calls it: rights, the copy counters and their audit
// records, the choice of script, the refusals, the work table and the print job.
#include <gtest/gtest.h>

#include <filesystem>

#include "TicketFixture.h"
#include "store/Schemas.h"
#include "ticket/Proprn.h"
#include "ticket/ScriptFile.h"

namespace {

using namespace tickettest;
using ticket::PROPRN;
using ticket::TicketOutcome;

// Each general script prints one fixed text, so the printed text alone shows which of the four
// files was chosen; the two plain ones also carry the record's ticket number.
class ProprnTest : public TicketFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, and the scripts below are written only after it.
        TicketFixture::SetUp();
        script("ticket1.txt", {"SAYR1 00100 00050 'IN '+WDATA->TICKET1"});
        script("ticket2.txt", {"SAYR1 00100 00050 'OUT '+WDATA->TICKET2"});
        script("ticket1X.txt", {"SAYR1 00100 00050 'IN X'"});
        script("ticket2X.txt", {"SAYR1 00100 00050 'OUT X'"});
    }
    // The weighing screen's own call, on the recording printing; without an argument it asks for
    // the first format.
    TicketOutcome print(weighing::TicketFormat format = weighing::TicketFormat::First) {
        return PROPRN(cx, printing, format);
    }
    // The texts of the last job's page.
    std::vector<std::string> printedTexts() {
        std::vector<std::string> t;
        // With no job yet the list stays empty; otherwise it holds one text per operation of the
        // last page of the most recent job.
        if (printing.last())
            for (const auto& op : printing.last()->pages.back().ops) t.push_back(op.bytes);
        return t;
    }
};

// The fixture's user prints the first copy without any right; that copy moves PRINT1 from 0 to 1,
// which makes the second call a re-print, refused before any job, count or record.
TEST_F(ProprnTest, FirstWeighInCopyNeedsNoRightTheSecondIsRefused) {
    addTransaction({});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT1"), 1);
    EXPECT_EQ(printedTexts(), std::vector<std::string>{"IN 0000000123"});
    EXPECT_TRUE(auditLines().empty()) << "a first copy is no re-print";
    EXPECT_TRUE(site.ui.shown.empty());

    EXPECT_EQ(print(), TicketOutcome::NoAuthority);
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].title, "  TICKET PRINTING");
    EXPECT_EQ(site.ui.shown[0].text, "YOU HAVE NO AUTHORITY !");
    EXPECT_EQ(number("PRINT1"), 1);
    EXPECT_EQ(printing.jobs.size(), 1u) << "nothing printed";
    EXPECT_TRUE(auditLines().empty());
}

// Rights 1 and 11 are granted; the record already has PRINT1 at 1 but PRINT2 at 0, so the three
// copies take PRINT2 to 1, 2 and 3, and only the second and third are audited. Each record reads
// kind, copies so far, the counted side's ticket number, TICKET1, then the user.
TEST_F(ProprnTest, ReprintsAreCountedAndAuditedFromTheSecondCopy) {
    logIn("SUP", rightsWith({1, 11}));
    // A final ticket counts in PRINT2 and records the out-ticket number.
    addTransaction(
        {{"STAT", Value::text("2")}, {"TICKET2", Value::text("0000000077")}, {"PRINT1", Value::integer(1, 2)}});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT2"), 3);
    EXPECT_EQ(number("PRINT1"), 1) << "the weigh-in counter stays";
    EXPECT_EQ(auditLines(), (std::vector<std::string>{
                                "OUT TICKET RE-PRINT|2 copys|0000000077|0000000123|SUP",
                                "OUT TICKET RE-PRINT|3 copys|0000000077|0000000123|SUP",
                            }));
    EXPECT_EQ(printing.printed(), 3);

    // A weigh-in ticket: PRINT1, the in-ticket number as new value.
    addTransaction({{"TICKET1", Value::text("0000000124")}, {"PRINT1", Value::integer(1, 2)}});
    // The new record's status is left as the fixture sets it, so the X copy counts in PRINT1;
    // PRINT1 goes from 1 to 2, and the record holds TICKET1 in both number places.
    EXPECT_EQ(print(weighing::TicketFormat::X), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT1"), 2);
    EXPECT_EQ(auditLines().back(), "IN TICKET RE-PRINT|2 copys|0000000124|0000000124|SUP");
}

// From 98 the first copy reaches 99 and is audited; the two copies after it still print, making
// three printed jobs, while the counter and the audit records stay as they were.
TEST_F(ProprnTest, CounterStopsAt99AndLaterCopiesStillPrint) {
    logIn("SUP", rightsWith({11}));
    addTransaction({{"PRINT1", Value::integer(98, 2)}});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT1"), 99);
    size_t audited = auditLines().size();
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT1"), 99);
    EXPECT_EQ(printing.printed(), 3);
    EXPECT_EQ(auditLines().size(), audited) << "a counter at 99 no longer records";
}

// A blank status selects ticket2.txt, whose text ends in TICKET2, yet neither counter moves.
TEST_F(ProprnTest, OnlyStatusesOneAndTwoCount) {
    // Any status other than "1" prints the final ticket, but only "2" is counted.
    addTransaction({{"STAT", Value::text(" ")}});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(printedTexts(), std::vector<std::string>{"OUT"});
    EXPECT_EQ(number("PRINT1"), 0);
    EXPECT_EQ(number("PRINT2"), 0);
}

TEST_F(ProprnTest, ReprintWithoutTheAuditTableOpenStillRecords) {
    logIn("SUP", rightsWith({11}));
    addTransaction({{"PRINT1", Value::integer(1, 2)}});
    // The audit table is closed and the transactions selected again, so PROPRN must open the audit
    // table itself, write the record, and close it once more.
    cx.areas().close(cx.areas().areaOf("Audit"));
    wdata();
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(cx.areas().areaOf("Audit"), 0) << "opened for the record only";
    // The tables are opened again here only so that the audit records can be read.
    openTables();
    EXPECT_EQ(auditLines(), std::vector<std::string>{"IN TICKET RE-PRINT|2 copys|0000000123|0000000123|SUP"});
}

// The first call passes no right, so it is a first copy.
TEST_F(ProprnTest, TheJobAndWhatSurroundsIt) {
    addTransaction({});
    const int wArea = cx.areas().selected();
    // An X copy of a weigh-in goes to the printer named TICKETX without preview, with three tones,
    // and the selected area is restored afterwards.
    EXPECT_EQ(print(weighing::TicketFormat::X), TicketOutcome::Printed);
    ASSERT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(printing.jobs[0].request.jobName, "TICKET PRINTING");
    EXPECT_EQ(printing.jobs[0].request.printer, "TICKETX");
    EXPECT_FALSE(printing.jobs[0].request.preview);
    EXPECT_EQ(site.sound.played, (std::vector<std::string>{"tone 200 167", "tone 300 167", "tone 400 167"}));
    EXPECT_EQ(cx.areas().selected(), wArea);
    EXPECT_EQ(cx.areas().areaOf("ticprn"), 0) << "the work table is closed";

    // Anything but "Y" in CPRINTER previews; the first format goes to "TICKET".
    cx.setText("CPRINTER", "N");
    // The X copy above set PRINT1 to 1, so this first-format copy is a re-print and needs right
    // 11.
    logIn("SUP", rightsWith({11}));
    EXPECT_EQ(print(weighing::TicketFormat::First), TicketOutcome::Printed);
    EXPECT_EQ(printing.jobs[1].request.printer, "TICKET");
    EXPECT_TRUE(printing.jobs[1].request.preview);
}

// TRUCK has no alias, yet it resolves against the transaction record, as the alias-qualified field
// beside it does.
TEST_F(ProprnTest, AFieldWithoutItsTableIsTheTransactions) {
    script("ticket1.txt", {"SAYR1 00100 00050 TRIM(TRUCK)+' '+WDATA->TICKET1"});
    addTransaction({{"TRUCK", Value::text("81-5678")}});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(printedTexts(), std::vector<std::string>{"81-5678 0000000123"});
}

// Three script lines give three records in the work table: the second is cut to 200 characters,
// and the empty third is stored as 200 spaces.
TEST_F(ProprnTest, TheWorkTableHoldsTheScriptCutTo200Characters) {
    std::string longLine = "REM " + std::string(300, 'x');
    script("ticket1.txt", {"SAYR1 00100 00050 'A'", longLine, ""});
    addTransaction({});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    // P_ + the user code, in the work folder, one field Code C200, one record per line.
    store::OpenMode m;
    auto t = store::Table::open(site.folder() + "WORK/P_CLERK", m);
    ASSERT_EQ(t->fields().size(), 1u);
    EXPECT_EQ(t->fields()[0].len, 200);
    ASSERT_EQ(t->recCount(), 3u);
    t->goTo(2);
    EXPECT_EQ(std::string(t->raw(0)), longLine.substr(0, 200));
    t->goTo(3);
    EXPECT_EQ(std::string(t->raw(0)), std::string(200, ' '));
}

// A table of another layout under the work table's name is replaced on the first print; the second
// print, a re-print needing right 11, leaves only its own single line.
TEST_F(ProprnTest, AnOldOrForeignWorkTableIsReplaced) {
    addTransaction({});
    // A leftover table of another layout, and then one of ours with old lines.
    store::TableSchema odd = store::workTableSchema('D', "CLERK");
    odd.name = "P_CLERK";
    store::createTable(odd, site.folder() + "WORK/");
    EXPECT_EQ(print(), TicketOutcome::Printed);
    logIn("CLERK", rightsWith({11}));
    script("ticket1.txt", {"SAYR1 00100 00050 'B'"});
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(printedTexts(), std::vector<std::string>{"B"});
    store::OpenMode m;
    auto t = store::Table::open(site.folder() + "WORK/P_CLERK", m);
    EXPECT_EQ(t->recCount(), 1u);
}

// Every case gets a fresh transaction, locks it, arranges its fault, and unlocks it before
// printing; a refusal shows one message and leaves no job, no count and no tones.
TEST_F(ProprnTest, RefusalsPrintAndCountNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        TicketOutcome outcome;
        const char* message;
    };
    std::vector<Case> cases = {
        {"deleted", [&] { wdata().deleteRecord(); }, TicketOutcome::Deleted, "DELETED RECORD !"},
        {"no script", [&] { std::filesystem::remove(site.folder() + "ticket1.txt"); }, TicketOutcome::NoFormat,
         "TICKET FORMAT NOT FOUND !"},
        {"script is a folder",
         [&] {
             std::filesystem::remove(site.folder() + "ticket1.txt");
             std::filesystem::create_directory(site.folder() + "ticket1.txt");
         },
         TicketOutcome::NoFormat, "TICKET FORMAT NOT FOUND !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.ui.shown.clear();
        printing.jobs.clear();
        addTransaction({});
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::REC_LOCK(hc, 0));
        c.arrange();
        wdata().unlock();
        EXPECT_EQ(print(), c.outcome);
        ASSERT_EQ(site.ui.shown.size(), 1u);
        EXPECT_EQ(site.ui.shown[0].title, "  TICKET PRINTING");
        EXPECT_EQ(site.ui.shown[0].text, c.message);
        EXPECT_TRUE(printing.jobs.empty());
        EXPECT_EQ(number("PRINT1"), 0);
        EXPECT_TRUE(site.sound.played.empty());
        // remove_all handles the case where the script is a folder; the file is then rewritten for
        // the next case.
        std::filesystem::remove_all(site.folder() + "ticket1.txt");
        script("ticket1.txt", {"SAYR1 00100 00050 'A'"});
    }
}

// The first print creates the work table. A second handle then opens it exclusively, so the next
// print, a re-print and therefore given right 11, must wait on the fake clock for at least five
// seconds and then give up.
TEST_F(ProprnTest, BusyWorkTableIsRefusedAfterFiveSeconds) {
    addTransaction({});
    EXPECT_EQ(print(), TicketOutcome::Printed);  // the work table now exists
    // Another workstation of the same user prints at this moment.
    store::OpenMode alone;
    alone.shared = false;
    auto other = store::Table::open(site.folder() + "WORK/P_CLERK", alone);
    logIn("CLERK", rightsWith({11}));
    const int wArea = cx.areas().selected();
    double before = site.clock.t.secondsOfDay;
    EXPECT_EQ(print(), TicketOutcome::Busy);
    EXPECT_GE(site.clock.t.secondsOfDay - before, 5.0);
    EXPECT_EQ(site.ui.lastText(), "TICKET PRINT FILE BUSY !");
    EXPECT_EQ(cx.areas().selected(), wArea);
    // The refused print adds no job and does not count, and the line held under the exclusive
    // handle stays the only record.
    EXPECT_EQ(printing.jobs.size(), 1u);
    EXPECT_EQ(number("PRINT1"), 1);
    EXPECT_EQ(other->recCount(), 1u) << "the other station's lines are untouched";
}

// A cancelled choice of printer and a job that fails at its end are both distinct outcomes.
// Neither counts, and in both the work table is closed with WDATA current again.
TEST_F(ProprnTest, CancelledOrFailedJobsCountNothing) {
    addTransaction({});
    printing.cancelChoice = true;
    EXPECT_EQ(print(), TicketOutcome::NoPrinter);
    printing.cancelChoice = false;
    printing.failEnd = true;
    EXPECT_EQ(print(), TicketOutcome::NotPrinted);
    EXPECT_EQ(number("PRINT1"), 0);
    EXPECT_EQ(cx.areas().areaOf("ticprn"), 0);
    EXPECT_EQ(cx.areas().current().alias(), "WDATA");
}

// A preview closed without printing is no copy: the counter stays, and a clerk without
// the re-print right still prints the ticket afterwards.
TEST_F(ProprnTest, APreviewClosedUnprintedIsNoCopy) {
    addTransaction({});
    printing.previewOnly = true;
    EXPECT_EQ(print(), TicketOutcome::Previewed);
    EXPECT_EQ(print(), TicketOutcome::Previewed);
    EXPECT_EQ(number("PRINT1"), 0);
    EXPECT_TRUE(site.ui.shown.empty()) << site.ui.lastText();
    EXPECT_EQ(cx.areas().areaOf("ticprn"), 0);
    EXPECT_EQ(cx.areas().current().alias(), "WDATA");
    printing.previewOnly = false;
    EXPECT_EQ(print(), TicketOutcome::Printed);
    EXPECT_EQ(number("PRINT1"), 1);
    EXPECT_TRUE(auditLines().empty()) << "the printed copy is the first";
}

// Each bad second line fails after the FIRST line has gone into the job, so the job is abandoned
// rather than ended. The error propagates as xbase::Error, with no count and with the areas
// restored.
TEST_F(ProprnTest, AFailingExpressionAbandonsTheJob) {
    for (const char* bad : {"SAYR1 00100 00050 NOSUCHVAR", "SAYR1 00100 00050 'A' +", "SAYR1 00100 00050 WDATA->W1"}) {
        SCOPED_TRACE(bad);
        script("ticket1.txt", {"SAYR1 00050 00050 'FIRST'", bad});
        addTransaction({});
        const int wArea = cx.areas().selected();
        EXPECT_THROW(print(), xbase::Error);
        EXPECT_EQ(printing.jobs.back().state, ports::RecordingPrinting::Job::State::Abandoned);
        EXPECT_EQ(number("PRINT1"), 0);
        EXPECT_EQ(cx.areas().areaOf("ticprn"), 0);
        EXPECT_EQ(cx.areas().selected(), wArea);
    }
}

// A script error names the script file and the line, whatever the line's kind of fault.
TEST_F(ProprnTest, AScriptErrorNamesTheFileAndTheLine) {
    const struct {
        const char* file;
        std::vector<std::string> lines;
        const char* place;
    } cases[] = {
        {"ticket1.txt", {"REMARK", "SAYR1 00050 00050 'FIRST'", "SAYR1 00100 00050 'A' +"}, "ticket1.txt line 3"},
        {"ticket1.txt", {"SAYR1 00100 00050 NOSUCHVAR"}, "ticket1.txt line 1"},
        {"ticket1X.txt", {"", "", "", "", "SAYC2 00100 00050 WDATA->W1"}, "ticket1X.txt line 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        script(c.file, c.lines);
        addTransaction({});
        try {
            ticket::PROPRN(cx, printing,
                           std::string(c.file).find('X') != std::string::npos ? weighing::TicketFormat::X
                                                                              : weighing::TicketFormat::First);
            ADD_FAILURE() << "no error";
        } catch (const xbase::Error& e) {
            // The place is kept apart from the message, and the placed message joins them with "
            // in ".
            EXPECT_EQ(e.place, c.place);
            EXPECT_EQ(xbase::placedMessage(e), xbase::ERRORMESSAGE(e) + " in " + c.place);
        }
    }
}

// The file name is the type's first seven characters followed by the status, then X for the X
// format. When that file is missing, as ABCDEFG2.txt is here, the general script is used, so the
// fourth case prints OUT with TICKET2.
TEST_F(ProprnTest, TypeSpecificScriptComesFirst) {
    script("ABCDEFG1.txt", {"SAYR1 00100 00050 'TYPE IN'"});
    script("ABCDEFG2X.txt", {"SAYR1 00100 00050 'TYPE OUT X'"});
    logIn("SUP", rightsWith({11}));
    struct Case {
        const char* stat;
        int format;
        const char* cartype;
        const char* printed;
    } cases[] = {
        {"1", 1, "ABCDEFGHIJ", "TYPE IN"},    // the first 7 characters of the type
        {"1", 2, "ABCDEFGHIJ", "IN X"},       // no ABCDEFG1X.txt: the general X script
        {"2", 2, "  ABCDEFG", "TYPE OUT X"},  // the code is trimmed first
        {"2", 1, "ABCDEFG", "OUT 0000000099"}, {"1", 1, "6W", "IN 0000000123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stat) + " " + c.cartype);
        addTransaction({{"STAT", Value::text(c.stat)},
                        {"CARTYPE", Value::text(c.cartype)},
                        {"TICKET2", Value::text("0000000099")}});
        EXPECT_EQ(print(static_cast<weighing::TicketFormat>(c.format)), TicketOutcome::Printed);
        EXPECT_EQ(printedTexts(), std::vector<std::string>{c.printed});
    }
}

// Each case is a worked name. The type is trimmed, then cut to seven characters, so "6W  " gives
// 6W2.txt. A status other than "1" uses 2, and format 2 adds X, so a blank status with 10W gives
// 10W2X.txt. An empty code gives no type file, and so does a code holding a slash or a backslash,
// because it could lead out of the folder.
TEST(ScriptNames, ByStatusFormatAndType) {
    struct Case {
        const char* stat;
        int format;
        const char* cartype;
        const char* typeFile;
        const char* general;
    } cases[] = {
        {"1", 1, "ABCDEFGHIJ", "ABCDEFG1.txt", "ticket1.txt"},
        {"1", 2, "6W", "6W1X.txt", "ticket1X.txt"},
        {"2", 1, "6W  ", "6W2.txt", "ticket2.txt"},
        {" ", 2, "10W", "10W2X.txt", "ticket2X.txt"},
        {"2", 1, "", "", "ticket2.txt"},       // no type, no type file
        {"2", 1, "..\\X", "", "ticket2.txt"},  // a code that leads out of the folder
        {"1", 1, "A/B", "", "ticket1.txt"},
    };
    for (const Case& c : cases) {
        ticket::ScriptNames n = ticket::scriptNames(c.stat, c.format, c.cartype);
        EXPECT_EQ(n.typeFile, c.typeFile) << c.cartype;
        EXPECT_EQ(n.generalFile, c.general) << c.cartype;
    }
}

}  // namespace
