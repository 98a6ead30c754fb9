/*
 * Drives core::ErrorHandler through a scripted dialog that records what it was shown and returns a
 * preset choice. Termination is turned into a thrown Terminated so that an ending process shows up
 * as an exit code. The cases cover quiet errors substituted without a dialog, Quit writing the log
 * and ending with 1, Retry and Default results, errors raised inside the handler or while its
 * report is built, and the log-opening callback. ErrorReport pins the exact text buildErrorReport
 * makes from a ReportInput. ErrorPlace checks that a formula error from TRUCK.INI names its key
 * and lists the tables open at the error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestContext.h"
#include "core/ErrorHandler.h"
#include "ports/Profile.h"
#include "store/TableHelpers.h"
#include "xbase/Expression.h"

namespace {

using core::ErrorChoice;
using core::ErrorHandler;
using testsupport::TempDir;

struct Terminated {
    int code;
};

// Replaces the interactive dialog. Each ask counts the call, keeps the message, stack lines and
// retry/default flags it was offered, runs the optional during hook with the log-opening callback,
// and returns answer.
class ScriptedDialog : public core::ErrorDialog {
public:
    ErrorChoice answer = ErrorChoice::Quit;
    int asked = 0;
    std::string message;
    std::vector<std::string> stack;
    bool retry = false, deflt = false;
    // Lets a test act while the dialog is open, for example by calling openLog or by raising a
    // second error into the handler.
    std::function<void(const std::function<void()>&)> during;
    ErrorChoice ask(const std::string& m, const std::vector<std::string>& s, bool canRetry, bool canDefault,
                    const std::function<void()>& openLog) override {
        ++asked;
        message = m;
        stack = s;
        retry = canRetry;
        deflt = canDefault;
        if (during) during(openLog);
        return answer;
    }
};

// An EG_ARG error with two arguments, a text and an integer. Several tests below match its message
// and its Args lines.
xbase::Error argumentError() {
    xbase::Error e(xbase::EG_ARG, "BASE", 1081, "Argument error", "+");
    e.args = std::vector<xbase::Value>{xbase::Value::text("A"), xbase::Value::integer(1)};
    return e;
}

class ErrorHandlerTest : public ::testing::Test {
protected:
    TempDir dir{"ts-errors"};
    testsupport::TestContext t;
    ScriptedDialog dialog;
    // This member is declared after t and dialog, and members initialise in declaration order, so
    // both exist when the handler is built from them.
    ErrorHandler handler{t.cx, dialog};
    void SetUp() override {
        handler.logPath = dir.file("Error.log");
        handler.terminate = [](int code) { throw Terminated{code}; };
        // Without eventLoopRunning, a Retry choice also terminates, as RetryAndDefault shows.
        handler.eventLoopRunning = true;
    }
    // Returns the code passed to terminate, or -1 when handle returned normally.
    int terminatedWith(const xbase::Error& e) {
        try {
            handler.handle(e);
        } catch (const Terminated& t) {
            return t.code;
        }
        return -1;
    }
};

TEST(ErrorMessage, TheTextOfTheErrorObject) {
    // The message joins the severity word, subsystem/subCode, the description and the operation
    // after a colon.
    EXPECT_EQ(xbase::ERRORMESSAGE(argumentError()), "Error BASE/1081  Argument error: +");
    xbase::Error w;
    w.severity = 1;
    w.subsystem = "";
    w.subCode.reset();
    // Severity 1 gives the word Warning, and an empty subsystem or a missing subCode each print as
    // three question marks; the backslashes only stop a trigraph.
    EXPECT_EQ(xbase::ERRORMESSAGE(w), "Warning ?\?\?/?\?\?");
    xbase::Error os(xbase::EG_OPEN, "DBFNTX", 1001, "Open error", "");
    os.osCode = 2;
    os.filename = "WDATA.DBF";
    // A set osCode goes in front in parentheses, and the filename takes the place of the
    // operation.
    EXPECT_EQ(xbase::ERRORMESSAGE(os), "(DOS Error 2) DBFNTX/1001  Open error: WDATA.DBF");
}

TEST_F(ErrorHandlerTest, QuietCasesShowNothing) {
    // After ERRORSYS, division and modulus by zero in evaluated expressions give 0 instead of
    // failing.
    core::ERRORSYS(t.cx);
    EXPECT_EQ(xbase::evaluate(t.cx.rt(), "10 / 0").num(), 0);
    EXPECT_EQ(xbase::evaluate(t.cx.rt(), "5 % 0").num(), 0);

    xbase::Error share(xbase::EG_OPEN, "DBFNTX", 1001, "Open error");
    share.osCode = 32;
    share.canDefault = true;
    // An EG_OPEN error with osCode 32 and canDefault is a quiet case: it is substituted with a
    // false logical and sets netErr.
    auto r = handler.handle(share);
    EXPECT_EQ(r.kind, ErrorHandler::Result::Substitute);
    EXPECT_FALSE(r.value.logical());
    EXPECT_TRUE(t.cx.netErr);

    // netErr is cleared first, which proves that the append-lock case sets the flag itself.
    t.cx.netErr = false;
    xbase::Error append(xbase::EG_APPENDLOCK, "DBFNTX", 1024, "Append lock failed");
    append.canDefault = true;
    EXPECT_EQ(handler.handle(append).kind, ErrorHandler::Result::Substitute);
    EXPECT_TRUE(t.cx.netErr);

    xbase::Error zero(xbase::EG_ZERODIV, "BASE", 1340, "Zero divisor", "/");
    EXPECT_EQ(handler.handle(zero).value.num(), 0);
    EXPECT_EQ(dialog.asked, 0);
    // None of the quiet cases reached the dialog or wrote Error.log.
    EXPECT_FALSE(std::filesystem::exists(handler.logPath));
}

TEST_F(ErrorHandlerTest, NotQuietWithoutDefaultOrWithAnotherOsCode) {
    // Each row breaks one condition of a quiet case: an open error without canDefault, an open
    // error with another osCode, and an append-lock error without canDefault.
    const struct {
        int gen, os;
        bool canDefault;
    } cases[] = {{xbase::EG_OPEN, 32, false}, {xbase::EG_OPEN, 2, true}, {xbase::EG_APPENDLOCK, 0, false}};
    for (const auto& c : cases) {
        xbase::Error e(c.gen, "DBFNTX", 1001, "x");
        e.osCode = c.os;
        e.canDefault = c.canDefault;
        EXPECT_EQ(core::quietCase(e), core::QuietCase::None) << c.gen << " " << c.os;
    }
}

TEST_F(ErrorHandlerTest, QuitWritesTheLogAndEndsWithExitCodeOne) {
    {
        TS_PROCEDURE(t.cx.procedures(), "PROCESS");
        TS_PROCEDURE(t.cx.procedures(), "PROGETU");
        // Two guarded procedures are live when the error is handled, so the dialog gets their two
        // stack lines, innermost first.
        EXPECT_EQ(terminatedWith(argumentError()), 1);
    }
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(dialog.message, "Error BASE/1081  Argument error: +");
    ASSERT_EQ(dialog.stack.size(), 2u);
    EXPECT_NE(dialog.stack[0].find("=> PROGETU("), std::string::npos);
    // Each stack line starts with three blanks, 'Called from:', the module file and the procedure
    // name; rfind at position 0 tests it as a prefix.
    EXPECT_EQ(dialog.stack[0].rfind("   Called from: ErrorHandlerTest.cpp => PROGETU(", 0), 0u);
    EXPECT_NE(dialog.stack[1].find("=> PROCESS("), std::string::npos);
    EXPECT_EQ(t.cx.procedures().depth(), 0u);

    std::string log = TempDir::read(handler.logPath);
    // The log file holds exactly the report the handler kept, with CRLF line ends.
    EXPECT_EQ(log, handler.lastReport().text);
    EXPECT_NE(log.find("   Error description: Error BASE/1081  Argument error: +\r\n"), std::string::npos);
    EXPECT_NE(log.find("   Args:\r\n     [   1] = C   A\r\n     [   2] = N   1\r\n"), std::string::npos) << log;
}

TEST_F(ErrorHandlerTest, TheStackIsTheOneOfTheFailedProcedure) {
    dialog.answer = ErrorChoice::Default;
    xbase::Error caught;
    try {
        TS_PROCEDURE(t.cx.procedures(), "PROCESS");
        TS_PROCEDURE(t.cx.procedures(), "USERCHK");
        // The error leaves both procedures before handle runs, yet the dialog shows the stack
        // saved at the throw, not the empty live one.
        throw argumentError();
    } catch (const xbase::Error& e) {
        caught = e;  // as the event loop catches it, after the procedures have ended
    }
    caught.canDefault = true;
    handler.handle(caught);
    ASSERT_EQ(dialog.stack.size(), 2u);
    EXPECT_NE(dialog.stack[0].find("=> USERCHK("), std::string::npos);
}

TEST_F(ErrorHandlerTest, RetryAndDefault) {
    xbase::Error e = argumentError();
    e.canRetry = true;
    e.canDefault = true;
    dialog.answer = ErrorChoice::Retry;
    // The dialog is offered both choices because the error allows them, and its answer becomes the
    // result kind.
    EXPECT_EQ(handler.handle(e).kind, ErrorHandler::Result::Retry);
    EXPECT_TRUE(dialog.retry);
    EXPECT_TRUE(dialog.deflt);
    dialog.answer = ErrorChoice::Default;
    EXPECT_EQ(handler.handle(e).kind, ErrorHandler::Result::Default);
    // Before the event loop runs, Retry ends the process too.
    handler.eventLoopRunning = false;
    dialog.answer = ErrorChoice::Retry;
    EXPECT_EQ(terminatedWith(e), 1);
}

TEST_F(ErrorHandlerTest, AnErrorInsideTheHandlerEndsTheProcess) {
    // A second handle call made from inside the open dialog ends the process with 1, and the
    // dialog is asked only for the first error.
    dialog.during = [this](const std::function<void()>&) { handler.handle(argumentError()); };
    EXPECT_EQ(terminatedWith(argumentError()), 1);
    EXPECT_EQ(dialog.asked, 1);
}

TEST_F(ErrorHandlerTest, AnErrorWhileTheReportIsBuiltShowsTheStopBox) {
    // gather fills the report input; making it throw is a failure while the report is being built.
    handler.gather = [](core::ReportInput&) { throw xbase::Error(xbase::EG_READ, "BASE", 9, "Read error"); };
    EXPECT_EQ(terminatedWith(argumentError()), 1);
    // That failure goes to the ui's stop box instead of the dialog, and the process still ends
    // with code 1.
    ASSERT_EQ(t.ui.shown.size(), 1u);
    EXPECT_EQ(t.ui.shown[0].kind, "stop");
    const std::string& text = t.ui.shown[0].text;
    EXPECT_EQ(text.rfind("Error BASE/9  Read error from Errorsys, line:", 0), 0u) << text;
    // The stop box text is the fixed prefix followed by exactly three more characters.
    EXPECT_EQ(text.size(), std::string("Error BASE/9  Read error from Errorsys, line:").size() + 3);
    EXPECT_EQ(dialog.asked, 0);
}

TEST_F(ErrorHandlerTest, SeeErrorLogOpensTheEditorWithoutClosing) {
    dialog.answer = ErrorChoice::Default;
    xbase::Error e = argumentError();
    e.canDefault = true;
    // Calling openLog twice launches the editor twice, and handle still returns the dialog's
    // Default, so opening the log leaves the dialog running.
    dialog.during = [](const std::function<void()>& openLog) {
        openLog();
        openLog();
    };
    EXPECT_EQ(handler.handle(e).kind, ErrorHandler::Result::Default);
    EXPECT_EQ(t.launcher.launched,
              (std::vector<std::string>{"notepad " + handler.logPath, "notepad " + handler.logPath}));
}

TEST_F(ErrorHandlerTest, AnUnwritableLogIsIgnored) {
    // The folders in this path do not exist, so the log cannot be written; handling goes on and
    // the dialog is still asked.
    handler.logPath = dir.file("no/such/folder/Error.log");
    dialog.answer = ErrorChoice::Default;
    xbase::Error e = argumentError();
    e.canDefault = true;
    EXPECT_EQ(handler.handle(e).kind, ErrorHandler::Result::Default);
    EXPECT_EQ(dialog.asked, 1);
}

// A typo in a site formula names its key of TRUCK.INI in the dialog's message and in
// Error.log, and the report lists the tables open when the error was raised, although
// the screen that had them open closed them on its way out before the handler ran.
TEST(ErrorPlace, AFormulaErrorNamesItsKeyAndListsTheTablesItLeft) {
    testsupport::SiteContext site(true);
    // Writes a malformed formula under Condition/Remark1. reread loads it, and the test evaluates
    // it through CCOND1.
    ASSERT_TRUE(ports::Profile(site.ini).writeString("Condition", "Remark1", "W1 - W2 >= 0 .AND."));
    site.reread();
    ScriptedDialog dialog;
    dialog.answer = ErrorChoice::Default;
    ErrorHandler handler(site.cx, dialog);
    handler.logPath = site.dir.file("Error.log");
    handler.eventLoopRunning = true;

    xbase::Error caught;
    try {
        TS_PROCEDURE(site.cx.procedures(), "PROCESS");
        // Closes every area in its destructor, so the table opened below is closed during
        // unwinding, before the catch runs.
        struct CloseAll {
            core::Context& cx;
            ~CloseAll() { cx.areas().closeAll(); }
        } screen{site.cx};
        store::HelperContext hc = site.cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "Company", "code", false, "Company", "Company"));
        TS_PROCEDURE(site.cx.procedures(), "PSETVAR");
        xbase::evaluate(site.cx.rt(), site.cx.text("CCOND1"));
    } catch (const xbase::Error& e) {
        caught = e;  // as the event loop catches it, the screen closed
    }
    // Area 0 means Company is no longer open when the handler runs.
    EXPECT_EQ(site.cx.areas().areaOf("Company"), 0);
    caught.canDefault = true;
    handler.handle(caught);
    // The dialog message gets the error place after 'in', while the log gives it its own Error
    // place line.
    EXPECT_EQ(dialog.message, "Error BASE/1449  Syntax error: & in TRUCK.INI [Condition] Remark1");
    const std::string log = TempDir::read(handler.logPath);
    EXPECT_NE(log.find("   Error description: Error BASE/1449  Syntax error: &\r\n"
                       "   Error place: TRUCK.INI [Condition] Remark1\r\n"),
              std::string::npos)
        << log;
    // Tables are listed by area with the alias in upper case.
    EXPECT_NE(log.find("DataBases in use\r\n================\r\n\r\n  1: => COMPANY"), std::string::npos) << log;

    // An error raised with no procedure left to unwind lists the tables open now.
    store::HelperContext hc = site.cx.helpers();
    ASSERT_TRUE(store::OPEN(hc, site.folder(), "Product", "code", false, "Product", "Product"));
    // Handling the same error again with Product open puts PRODUCT in area 1 of the log.
    handler.handle(caught);
    EXPECT_NE(TempDir::read(handler.logPath).find("  1: => PRODUCT"), std::string::npos);
}

TEST(ErrorReport, SectionsLabelsAndOrder) {
    core::ReportInput in;
    in.programPath = "/opt/truckscale";
    in.programSize = 1234567;
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, which prints as 01:02:05.
    in.secondsFromStart = 3725;
    in.date = "31/01/2024";
    in.time = "10:15:32";
    in.error = argumentError();
    // The middle caller has an empty name and is left out of both Stack Calls and Variables in
    // use, so two stack lines remain.
    in.callers = {{"PROGETU", "Weighing.cpp", 42}, {"", "x.cpp", 1}, {"PROCESS", "Weighing.cpp", 10}};
    in.cpuName = "Test CPU";
    in.cpuMhz = 2400;
    // For these 2,147,483,648 bytes the expected text shows 2049 megs.
    in.memoryBytes = 2LL * 1024 * 1024 * 1024;
    in.compilerVersion = "GCC 12";
    in.osMajor = 6;
    in.osMinor = 1;
    in.osBuild = 55;
    in.applications = {"truckscale"};
    core::OpenTable wdata;
    wdata.area = 1;
    wdata.selected = true;
    wdata.alias = "WDATA";
    wdata.recno = 12;
    wdata.reccount = 340;
    wdata.eof = true;
    // The second order carries true and is the one marked with => in the Indexes section.
    wdata.orders = {{"stat+truck", "wdata", false}, {"dtos(dayin)+tmin+ticket1", "wdata2", true}};
    wdata.relations = {{"COMPANY", "Company"}};
    in.tables = {wdata};
    in.classes = {"MainWindow"};
    in.staticVariables = 150;
    in.memoryInUse = 1000;
    in.memoryHighest = 2000;

    in.programSize = 23456789;
    // Sizes are grouped by thousands with commas, so 23456789 prints as 23,456,789.
    EXPECT_NE(core::buildErrorReport(in).text.find("   Size: 23,456,789 bytes\r\n"), std::string::npos);
    in.programSize = 1234567;
    auto r = core::buildErrorReport(in);
    const std::string want =
        "Application\r\n"
        "===========\r\n"
        "   Path and name: /opt/truckscale (64 bits)\r\n"
        "   Size: 1,234,567 bytes\r\n"
        "   Time from start: 01:02:05\r\n"
        "   Error occurred at: 31/01/2024, 10:15:32\r\n"
        "   Error description: Error BASE/1081  Argument error: +\r\n"
        "   Args:\r\n"
        "     [   1] = C   A\r\n"
        "     [   2] = N   1\r\n"
        "\r\n"
        "Stack Calls\r\n"
        "===========\r\n"
        "   Called from: Weighing.cpp => PROGETU(42)\r\n"
        "   Called from: Weighing.cpp => PROCESS(10)\r\n"
        "\r\n"
        "System\r\n"
        "======\r\n"
        "   CPU type: Test CPU 2400 Mhz\r\n"
        "   Hardware memory: 2049 megs\r\n"
        "\r\n"
        "   Free System resources: 0 %\r\n"
        "        GDI    resources: 0 %\r\n"
        "        User   resources: 0 %\r\n"
        "   Compiler version: GCC 12\r\n"
        "   Windows version: 6.1, Build 55 \r\n"
        "\r\n"
        "   Windows total applications running: 1\r\n"
        "      1 truckscale\r\n"
        "\r\n"
        "Variables in use\r\n"
        "================\r\n"
        "   Procedure     Type   Value\r\n"
        "   ==========================\r\n"
        "   PROGETU\r\n"
        "   PROCESS\r\n"
        "\r\n"
        "Linked RDDs\r\n"
        "===========\r\n"
        "   DBFNTX\r\n"
        "\r\n"
        "DataBases in use\r\n"
        "================\r\n"
        "\r\n"
        "  1: => WDATA                              RddName: DBFNTX\r\n"
        "     ==============================\r\n"
        "     RecNo    RecCount    BOF   EOF\r\n"
        "         12          340      .F.   .T.\r\n"
        "\r\n"
        "     Indexes in use                        TagName\r\n"
        "           stat+truck                         wdata\r\n"
        "        => dtos(dayin)+tmin+ticket1           wdata2\r\n"
        "\r\n"
        "     Relations in use\r\n"
        "        1: TO COMPANY INTO Company\r\n"
        "\r\n"
        "Classes in use:\r\n"
        "===============\r\n"
        "     1 MainWindow\r\n"
        "\r\n"
        "Memory Analysis\r\n"
        "===============\r\n"
        "      150 Static variables\r\n"
        "\r\n"
        "   Dynamic memory consume:\r\n"
        "      Actual  Value: 1000 bytes\r\n"
        "      Highest Value: 2000 bytes\r\n";
    EXPECT_EQ(r.text, want);
    // stackLines holds one entry per named caller.
    EXPECT_EQ(r.stackLines.size(), 2u);
}

TEST(ErrorReport, SystemFactsOfThisMachine) {
    core::ReportInput in;
    // The facts come from the machine running the test, so only presence and positive values are
    // checked.
    core::gatherSystemFacts(in);
    EXPECT_FALSE(in.programPath.empty());
    EXPECT_GT(in.programSize, 0);
    EXPECT_GT(in.memoryBytes, 0);
    EXPECT_FALSE(in.compilerVersion.empty());
    EXPECT_GT(in.memoryInUse, 0);
}

}  // namespace
