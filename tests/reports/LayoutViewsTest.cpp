// The page-layout reports' views on Qt's offscreen platform: the GETBOX input box, and the
// code-table report dialog as a clerk uses it (a report chosen once, its range, START
// into a job, CANCEL while it runs).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "ForwardPrinting.h"
#include "LayoutLines.h"
#include "QtTestApp.h"
#include "ReportFixture.h"
#include "codes/ScriptedCodeScreens.h"
#include "reports/CodeTableReport.h"
#include "reports/InputBox.h"
#include "reports/ReportDialog.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"
#include "xbase/Cp874.h"

namespace reportstest {
namespace {

using testsupport::onNextDialog;

// Returns the first push button anywhere under `w` whose caption matches exactly, or nullptr when
// there is none.
QPushButton* button(QWidget* w, const QString& caption) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// GETBOX runs a modal dialog and does not return until it closes, so each `onNextDialog` handler
// must be registered before its call; the handler then acts as the operator.
TEST(InputBoxView, OkGivesWhatWasTypedAndCancelTheDefault) {
    testsupport::qtApp();
    onNextDialog([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "CUSTOMER");
        EXPECT_NE(d->findChild<QLabel*>(), nullptr);
        EXPECT_EQ(d->findChild<QLabel*>()->text(), QString::fromUtf8("ชื่อลูกค้า"));
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The default was passed as "ACME   ", but the field shows "ACME": the trailing spaces are
        // gone before editing.
        EXPECT_EQ(edit->text(), "ACME");
        EXPECT_EQ(edit->maxLength(), 40);
        edit->selectAll();
        edit->insert(QString::fromUtf8("บริษัท ทรายทอง"));  // as an input method types Thai
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The prompt goes in as CP874 bytes, and the answer comes back as CP874 padded with spaces to
    // the field's 40 characters.
    std::string got = reports::GETBOX(nullptr, "CUSTOMER", xbase::utf8ToCp874("ชื่อลูกค้า"), "ACME   ");
    EXPECT_EQ(got, xbase::padTo(xbase::utf8ToCp874("บริษัท ทรายทอง"), 40));

    onNextDialog([](QWidget* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>(), "XYZ");
        button(d, "CANCEL")->click();
    });
    // CANCEL discards the typed "XYZ" and returns the default, still padded to 40.
    EXPECT_EQ(reports::GETBOX(nullptr, "T", "P", "ACME"), xbase::padTo("ACME", 40));
}

// Each test gets a Replist entry that maps code COD02 to a format whose single detail line prints
// `wdata->CODE`, so the printed texts are the codes in the chosen range.
class CodeReportViewTest : public ReportFixture {
protected:
    codes::ScriptedCodeScreens picker;
    CodeReportViewTest() {
        testsupport::qtApp();
        add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANY LIST")}});
        format("COD02", {layoutLine('D', "LF", "SAYR1", "00100", "wdata->CODE")});
    }
    // Each START builds its printing through this factory, so every job lands in the fixture's
    // `printing`; the lambda captures `this`, so the dialog must not outlive the fixture.
    std::unique_ptr<reports::ReportDialog> dialog(reports::CodeReportSession& s) {
        auto d = std::make_unique<reports::ReportDialog>(s);
        d->makePrinting = [this] { return std::make_unique<ForwardPrinting>(printing); };
        return d;
    }
    // Looks a field up by its object name and gives nullptr when the dialog has none by that name.
    static ui::PictureLineEdit* field(QWidget* d, const char* name) { return d->findChild<ui::PictureLineEdit*>(name); }
};

TEST_F(CodeReportViewTest, AReportIsChosenOnceThenStartPrintsItsRange) {
    reports::CodeReportSession s(cx, picker);
    ASSERT_TRUE(s.open());
    auto d = dialog(s);
    d->show();
    // The focus calls below need an active window before they take effect on the offscreen
    // platform.
    QApplication::setActiveWindow(d.get());
    EXPECT_EQ(d->windowTitle(), "    CODE TABLE REPORT SECTION");
    ui::PictureLineEdit* report = field(d.get(), "REPORT");
    ASSERT_NE(report, nullptr);
    report->setFocus();
    // Typed in lower case; the field shows "COD02" only after its check has run.
    QTest::keyClicks(report, "cod02");
    QTest::keyClick(report, Qt::Key_Tab);
    // The Tab queues the REPORT field's check on leaving it, and this runs the queued checks; it
    // is true only when all of them pass.
    ASSERT_TRUE(ui::PictureLineEdit::runPendingChecks());
    EXPECT_EQ(report->text(), "COD02");
    EXPECT_TRUE(report->isReadOnly()) << "the REPORT field takes no second choice";
    // Choosing COD02 fills the range with the fixture's codes, C01 to C03.
    EXPECT_EQ(field(d.get(), "CODEBEG")->text(), "C01");
    EXPECT_EQ(field(d.get(), "CODEEND")->text(), "C03");

    ui::PictureLineEdit* from = field(d.get(), "CODEBEG");
    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, "c02");
    // A plain click() would leave the focus in CODEBEG, so its check, which upper-cases "c02",
    // would not run before START.
    QTest::mouseClick(button(d.get(), "START"), Qt::LeftButton);  // the click takes the focus
    EXPECT_TRUE(d->isVisible()) << "the dialog stays for the next report";
    EXPECT_EQ(d->outcome(), reports::ReportOutcome::Printed);
    EXPECT_EQ(d->findChild<QProgressBar*>()->value(), 100);
    ASSERT_EQ(printing.printed(), 1);
    std::vector<std::string> t;
    // Collects the page-one texts with trailing spaces removed, because the printed bytes carry
    // the field's width.
    for (const auto& op : printing.last()->pages[0].ops) t.push_back(xbase::trimTrailing(op.bytes));
    EXPECT_EQ(t, (std::vector<std::string>{"C02", "C03"})) << "the CODE field's check ran before START";

    // The dialog stays: the next range prints over the code tables it opened with.
    from->setFocus();
    // selectAll first, so "c01" replaces the "C02" left from the first run instead of adding to
    // it.
    from->selectAll();
    QTest::keyClicks(from, "c01");
    QTest::mouseClick(button(d.get(), "START"), Qt::LeftButton);
    EXPECT_EQ(d->outcome(), reports::ReportOutcome::Printed) << site.ui.lastText();
    ASSERT_EQ(printing.printed(), 2);
    t.clear();
    for (const auto& op : printing.last()->pages[0].ops) t.push_back(xbase::trimTrailing(op.bytes));
    EXPECT_EQ(t, (std::vector<std::string>{"C01", "C02", "C03"}));
}

// START is pressed with click(), so the report runs inside that call; the zero-delay timer can
// fire only when the report hands control to the event loop.
TEST_F(CodeReportViewTest, CancelWhileItRunsStopsTheReport) {
    reports::CodeReportSession s(cx, picker);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.validReport("COD02"));
    auto d = dialog(s);
    d->show();
    // CANCEL is pressed as soon as the report lets the screen work.
    QTimer::singleShot(0, [&] { button(d.get(), "CANCEL")->click(); });
    button(d.get(), "START")->click();
    EXPECT_EQ(d->outcome(), reports::ReportOutcome::Cancelled);
    EXPECT_EQ(printing.printed(), 0);
    // A cancelled job is abandoned, not ended, so nothing reaches `printed()`.
    EXPECT_EQ(printing.jobs.back().state, ports::RecordingPrinting::Job::State::Abandoned);
}

}  // namespace
}  // namespace reportstest
