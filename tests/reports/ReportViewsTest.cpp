// The weighing report dialog on Qt's offscreen platform as a clerk uses it (the fields in
// their order, a report chosen, a range narrowed, START into a job with the bar full, a
// COD code refused, CANCEL while it runs), and START into the program's preview with the
// report's copies.
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>

#include "ForwardPrinting.h"
#include "QtTestApp.h"
#include "ReportFixture.h"
#include "codes/ScriptedCodeScreens.h"
#include "reports/ReportDialog.h"
#include "reports/ReportDialogSession.h"
#include "reports/ReportScreens.h"
#include "ui/PictureLineEdit.h"
#include "ui/PrintPreview.h"
#include "xbase/Dates.h"

namespace reportstest {
namespace {

// Searches every descendant of `w`, not just its direct children, and returns the first push
// button whose caption matches exactly, or null when none does.
QPushButton* button(QWidget* w, const QString& caption) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Adds to the base fixture a COD02 entry in Replist, so that a code-table report can be refused,
// and a BYCOMP format file. It also adds one completed transaction for each company, so that
// tickets 0000000001, 0000000002 and 0000000003 belong to C01, C02 and C03 in that order.
class ReportViewTest : public ReportFixture {
protected:
    // Declared before `session` because `session` is built from it, and members are initialised in
    // the order they are declared.
    codes::ScriptedCodeScreens picker;
    reports::ReportDialogSession session{cx, picker};

    ReportViewTest() {
        // The Qt application has to exist before the constructor or any test builds a widget.
        testsupport::qtApp();
        add("Replist", {{"CODE", Value::text("COD02")}, {"NAME", Value::text("COMPANY LIST")}});
        format("BYCOMP", {"INDEX COMPANY+TICKET2", "GROUP COMPANY", "CT 01 TICKET", "CD101 TICKET2", "CT 02 NET",
                          "CD302 NET", "CP 02 999,999"});
        // addTransaction numbers the tickets in call order, so the ticket number and the company
        // line up one for one, and the range checks below depend on that.
        for (const char* company : {"C01", "C02", "C03"}) addTransaction({{"COMPANY", Value::text(company)}});
        cx.setText("CTABLE", "Subcon");
    }
    // The session opens the tables as the dialog does (shared), once.
    void open() {
        // Tests that call open() and then dialog() still open the session only once, and the
        // expectation is checked only on that first call.
        if (!opened_) {
            EXPECT_TRUE(session.open());
        }
        // Set even when the open failed, so a failure is reported once and not retried by every
        // later dialog().
        opened_ = true;
    }
    std::unique_ptr<reports::ReportDialog> dialog() {
        open();
        // Every dialog shares the one session, and each job is forwarded into the fixture's
        // `printing`, where allTexts() and printed() can read it.
        auto d = std::make_unique<reports::ReportDialog>(session);
        d->makePrinting = [this] { return std::make_unique<ForwardPrinting>(printing); };
        d->show();
        // Focus and key events reach only the active window, so without this the hasFocus checks
        // and the typed keys would go nowhere.
        QApplication::setActiveWindow(d.get());
        return d;
    }
    bool opened_ = false;
    // Types into a field and leaves it with Tab, its check run.
    static bool type(reports::ReportDialog& d, const char* name, const char* text) {
        ui::PictureLineEdit* e = d.field(name);
        e->setFocus();
        // Selecting first makes the typed text replace the field's default instead of being
        // inserted into it.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        // Leaving with Tab only schedules the field's check. Running the pending checks returns
        // whether the value was accepted, and it is false for a refused value.
        return ui::PictureLineEdit::runPendingChecks();
    }
};

TEST_F(ReportViewTest, AClerkChoosesAReportNarrowsItAndStartsIt) {
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "  REPORT SECTION");
    // The labels down the first column, in the order of the values.
    auto* grid = d->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    QStringList labels;
    // Walks the rows of the first grid column and skips any cell that is not a label.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (auto* l = qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget())) labels << l->text();
    EXPECT_EQ(labels, (QStringList{"REPORT", "EJECT", "NUMBER", "TICKET No.", "DATE", "TIME", "TYPE", "COMPANY",
                                   "PRODUCT", "SUBCON", "TRUCK No."}));
    // The defaults follow the fixture's clock (5 March 2024, shown as dd/mm/yyyy) and the last
    // company code in the table.
    EXPECT_EQ(d->field("dDayEnd")->text(), "05/03/2024");
    EXPECT_EQ(d->field("cComEnd")->text(), "C03");
    EXPECT_EQ(d->field("cTruEnd")->text(), QString(20, QChar(0x0E59))) << "the Thai digit nine";
    EXPECT_TRUE(d->field("cRepNam")->hasFocus());

    // Lowercase input comes back uppercased once the field accepts it.
    ASSERT_TRUE(type(*d, "cRepNam", "bycomp"));
    EXPECT_EQ(d->field("cRepNam")->text(), "BYCOMP");
    const QList<QLabel*> all = d->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](QLabel* l) { return l->text() == "WEIGHING BY COMPANY"; }))
        << "the report's name beside its code";
    ASSERT_TRUE(type(*d, "cComBeg", "c02"));
    EXPECT_EQ(d->field("cComBeg")->text(), "C02");
    // The last field is left by clicking START: its check runs first.
    d->field("cComEnd")->setFocus();
    d->field("cComEnd")->selectAll();
    QTest::keyClicks(d->field("cComEnd"), "c02");
    QTest::mouseClick(button(d.get(), "START"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible()) << "the dialog stays for the next report";
    EXPECT_EQ(d->outcome(), reports::ReportOutcome::Printed) << site.ui.lastText();
    // The bar ends full once the job is done.
    EXPECT_EQ(d->findChild<QProgressBar*>()->value(), 100);
    std::vector<std::string> t = allTexts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000001"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000002"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "0000000003"), 0) << "beyond the COMPANY range's end as typed";
}

// COD02 is a real Replist entry, yet the report-code field refuses it with a message, keeps the
// focus, and START then starts no job.
TEST_F(ReportViewTest, ACodeTableReportCodeIsRefusedInTheField) {
    auto d = dialog();
    EXPECT_FALSE(type(*d, "cRepNam", "cod02"));
    EXPECT_EQ(site.ui.lastText(), "INCORRECT REPORT CODE");
    EXPECT_TRUE(d->field("cRepNam")->hasFocus()) << "the field is refused";
    // click() presses the button without moving the focus to it, so the refused field keeps its
    // refusal.
    button(d.get(), "START")->click();
    EXPECT_TRUE(d->isVisible()) << "START runs nothing while the field is refused";
    EXPECT_TRUE(printing.jobs.empty());
}

// A refused field keeps the text as typed for the clerk to mend; its value, and every
// other field, stay as they were.
TEST_F(ReportViewTest, ARefusedFieldKeepsWhatWasTyped) {
    // 2024 is a leap year, but February still stops at 29, so 31/02/2024 is refused.
    auto d = dialog();
    EXPECT_FALSE(type(*d, "dDayBeg", "31/02/2024"));
    EXPECT_FALSE(site.ui.lastText().empty()) << "the refusal says why";
    EXPECT_TRUE(d->field("dDayBeg")->hasFocus());
    EXPECT_EQ(d->field("dDayBeg")->text(), "31/02/2024");
    // The session keeps the last accepted value, the default of today, while the field shows the
    // rejected text.
    EXPECT_EQ(session.value("dDayBeg"), "05/03/2024");
    EXPECT_EQ(d->field("dDayEnd")->text(), "05/03/2024");
}

TEST_F(ReportViewTest, TheBarMovesWhileAReportRuns) {
    {
        // The table is destroyed when this block ends, before the session opens its tables for the
        // report.
        auto w = openWData();  // a thousand more weighings of the day
        // Together with the fixture's three weighings, all on 5 March and inside the default code
        // ranges, the report prints 1,003 rows.
        for (int i = 0; i < 1000; ++i) {
            w->append();
            for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"STAT", Value::text("2")},
                     {"CARTYPE", Value::text("T01")},
                     {"COMPANY", Value::text("C02")},
                     {"PRODUCT", Value::text("P01")},
                     {"SUBCON", Value::text("S01")},
                     {"TICKET1", Value::text(std::to_string(1000000 + i))},
                     {"TICKET2", Value::text(std::to_string(1000000 + i))},
                     {"DAYOUT", Value::date(day(2024, 3, 5))},
                     {"TMOUT", Value::text("12:00:00")}})
                w->put(name, v);
        }
    }
    open();
    // The report code is set through the session before the dialog is built, so START can run
    // without anything being typed.
    ASSERT_TRUE(session.valid("cRepNam", "BYCOMP"));
    auto d = dialog();
    std::vector<int> seen;
    // Records each value the bar takes, in order.
    QObject::connect(d->findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    button(d.get(), "START")->click();
    ASSERT_EQ(d->outcome(), reports::ReportOutcome::Printed) << site.ui.lastText();
    // The bar only moves forward, passes through at least three values between 50 and 100 while
    // the rows print, and finishes at 100.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int v) { return v > 50 && v < 100; }), 3)
        << "the printing of 1,003 rows moves the bar's second half: " << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(ReportViewTest, CancelWhileItRunsStopsTheReport) {
    open();
    ASSERT_TRUE(session.valid("cRepNam", "BYCOMP"));
    auto d = dialog();
    // The zero-delay timer fires only once the event loop runs, which happens while START's report
    // is under way, so CANCEL lands in the middle of the run.
    QTimer::singleShot(0, [&] { button(d.get(), "CANCEL")->click(); });
    button(d.get(), "START")->click();
    EXPECT_EQ(d->outcome(), reports::ReportOutcome::Cancelled);
    EXPECT_EQ(printing.printed(), 0);
}

// START goes straight into the program's preview, no printer asked first, with the
// report as a PDF file, its CSV copy and its workbook offered under the report's code and
// dates; the dialog stays for the next report, which offers its own copies.
TEST_F(ReportViewTest, StartShowsThePreviewWithTheCopiesAndTheDialogStays) {
    // Any window other than the preview is closed and its class name recorded in `dialogs`, so a
    // printer dialog shown before the preview would make the test fail.
    testsupport::TempDir dir;
    std::vector<int> pages;
    std::vector<QStringList> exports;
    std::vector<QString> offered;
    QString dialogs;
    auto onPreview = [&](QWidget* w) {
        auto* preview = qobject_cast<ui::PrintPreview*>(w);
        if (!preview) {
            dialogs += w->metaObject()->className();
            w->close();
            return;
        }
        // For each preview, records its page count and the sorted captions of its EXPORT buttons.
        pages.push_back(preview->view()->pageCount());
        QStringList names;
        for (QPushButton* b : preview->findChildren<QPushButton*>())
            if (b->text().startsWith("EXPORT")) names << b->text();
        names.sort();
        exports.push_back(names);
        // The answer is copy1 for the first preview and copy2 for the second. The expected file
        // names below show that the preview adds the .csv or .xlsx extension itself.
        QString answer = QString::fromStdString(dir.file("copy" + std::to_string(exports.size())));
        // Replaces the file chooser: it records the name offered from the suggested path and
        // returns the current `answer`.
        preview->chooseFile = [&offered, &answer](const QString&, const QString& path, const QString&) {
            offered.push_back(QFileInfo(path).fileName());
            return answer;
        };
        button(preview, "EXPORT CSV")->click();
        button(preview, "EXPORT XLSX")->click();
        // A path inside a missing folder makes this third export fail, and its message is the last
        // one the test checks.
        answer = QString::fromStdString(dir.file("no/such/folder/copy"));
        button(preview, "EXPORT CSV")->click();
        preview->reject();
    };
    // runWeighingReport opens the dialog, and this hook drives it. The company range starts at the
    // default C01, so the first report covers tickets 1 and 2 and the second covers 1 to 3.
    testsupport::onNextDialog([&](QWidget* w) {
        auto* d = qobject_cast<reports::ReportDialog*>(w);
        if (!d) {
            ADD_FAILURE() << "not the report dialog";
            w->close();
            return;
        }
        type(*d, "cRepNam", "bycomp");
        for (const char* company : {"c02", "c03"}) {
            // Focus returns to the dialog after the preview closes, so the next typed keys reach
            // its field.
            QApplication::setActiveWindow(d);  // back from the preview
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            EXPECT_TRUE(type(*d, "cComEnd", company)) << site.ui.lastText();
            // A new hook is set before each START so that each preview is caught.
            testsupport::onNextDialog(onPreview, d);
            button(d, "START")->click();
            EXPECT_EQ(d->outcome(), reports::ReportOutcome::Printed) << company << ": " << site.ui.lastText();
            EXPECT_TRUE(d->isVisible()) << "the dialog stays for the next report";
            EXPECT_TRUE(d->field("cComEnd")->isEnabled());
        }
        d->reject();
    });
    // Returns once the hook rejects the dialog after both reports.
    reports::runWeighingReport(cx, nullptr, nullptr, {});
    EXPECT_EQ(dialogs, "") << "no other dialog before the preview";
    ASSERT_EQ(pages, (std::vector<int>{1, 1}));
    EXPECT_EQ(exports[0], (QStringList{"EXPORT CSV", "EXPORT PDF", "EXPORT XLSX"}));
    EXPECT_EQ(exports[1], exports[0]);
    // The code and the dates make the name. Both dates are today, 5 March 2024, so the date
    // appears only once.
    EXPECT_EQ(offered[0], "BYCOMP_2024-03-05.csv");
    EXPECT_EQ(offered[1], "BYCOMP_2024-03-05.xlsx");
    const std::string csv1 = testsupport::TempDir::read(dir.file("copy1.csv"));
    const std::string csv2 = testsupport::TempDir::read(dir.file("copy2.csv"));
    EXPECT_NE(csv1.find("0000000002"), std::string::npos) << csv1;
    EXPECT_EQ(csv1.find("0000000003"), std::string::npos) << "the first report's range: " << csv1;
    EXPECT_NE(csv2.find("0000000003"), std::string::npos) << "the second report's own copy: " << csv2;
    EXPECT_EQ(testsupport::TempDir::read(dir.file("copy2.xlsx")).substr(0, 2), "PK") << "a workbook (a zip file)";
    EXPECT_EQ(site.ui.lastText(), "CSV FILE CANNOT BE WRITTEN !");
}

// Trailing blanks are dropped. Equal dates give a single date, zero dates give the code alone, '/'
// and ':' become '_', and an all-blank code becomes REPORT.
TEST(ReportFileName, TheCodeAndTheDates) {
    const std::int32_t march1 = xbase::ctod("01/03/2024", "dd/mm/yyyy", 0);
    const std::int32_t march31 = xbase::ctod("31/03/2024", "dd/mm/yyyy", 0);
    struct Case {
        const char* code;
        std::int32_t from, to;
        const char* name;
    } cases[] = {
        {"WDAILY  ", march1, march31, "WDAILY_2024-03-01_2024-03-31"},
        {"DAILY", march1, march1, "DAILY_2024-03-01"},
        {"COD02   ", 0, 0, "COD02"},
        {"A/B:C", 0, 0, "A_B_C"},
        {"        ", 0, 0, "REPORT"},
    };
    for (const Case& c : cases) EXPECT_EQ(reports::reportFileName(c.code, c.from, c.to), c.name) << c.code;
}

}  // namespace
}  // namespace reportstest
