// The audit screen as an operator uses it: columns, buttons and tooltips, right 4, the
// search field, and the date range dialog in front of the backup (an empty date refused,
// CANCEL abandoning).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "QtTestApp.h"
#include "TestContext.h"
#include "audit/AuditTrailView.h"
#include "core/Rights.h"
#include "ports/RecordingCanvas.h"
#include "store/Table.h"
#include "ui/DateRangeFields.h"
#include "ui/PictureLineEdit.h"
#include "ui/RecordListView.h"
#include "xbase/Dates.h"

namespace {

using testsupport::onNextDialog;
using xbase::Value;

// Three audit records at 08:00, on the 5th, 6th and 7th of December 2026: tickets ending 1 to 3,
// described TRUCK No., ABC PRODUCT and PRICE. The clock stands on the 8th, which the range dialog
// proposes as STOP and which names the backup file 08122026.TXT.
class AuditTrailViewTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    ports::RecordingPrinting printing;

    void SetUp() override {
        // The application object must exist before any widget is made.
        testsupport::qtApp();
        site.clock.t.jdn = xbase::dateFromYmd(2026, 12, 8);
        auto t = store::Table::open(site.folder() + "Audit", store::OpenMode{});
        // The index is opened so that the appended records are entered in it, since the screen
        // lists in index order.
        t->addIndex(site.folder() + "Audit.ntx");
        const char* descrips[] = {"TRUCK No.", "ABC PRODUCT", "PRICE"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(t->append());
            t->put("DATE", Value::date(xbase::dateFromYmd(2026, 12, 5 + i)));
            t->put("TIME", Value::text("08:00:00"));
            t->put("TICKET", Value::text("000000000" + std::to_string(i + 1)));
            t->put("STAFF", Value::text("CLERK"));
            t->put("DESCRIP", Value::text(descrips[i]));
            t->commit();
        }
        t->unlock();
    }
    // The text of a column in the row of the table view's current index, that is, the record the
    // screen stands on.
    static std::string currentCell(audit::AuditTrailDialog* w, int column) {
        QTableView* t = w->list()->table();
        return t->model()->index(t->selectionModel()->currentIndex().row(), column).data().toString().toStdString();
    }
};

TEST_F(AuditTrailViewTest, WithoutRight4PrintBackupAndDeleteAreDisabledAndTheSearchFinds) {
    // Only the audit box is ticked. The boxes are counted from 1, hence the -1.
    std::array<bool, core::kRightCount> rights{};
    rights[core::kRightAudit - 1] = true;
    site.cx.setText("CTRUSTEE", core::boxesToRights(rights));
    bool seen = false;
    // The checks run inside the callback on the screen that `runAuditTrail` shows; `seen` proves
    // that it ran.
    onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<audit::AuditTrailDialog*>(d);
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), "  AUDIT TRIAL RECORDS");
        EXPECT_EQ(w->size(), QSize(798, 530));
        QHeaderView* h = w->list()->table()->horizontalHeader();
        const char* headings[] = {"  DATE",        "  TIME",     "  NUMBER",  "  STAFF",
                                  "  DESCRIPTION", "  OLD DATA", "  NEW DATA"};
        const int widths[] = {100, 60, 110, 80, 140, 140, 140};
        // Columns 2 to 5 keep their exact width. Columns 0 and 1 may grow with the screen font,
        // and the last takes the rest.
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(h->model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
            // A column grows when the screen font needs it; the last takes what is left.
            EXPECT_GE(h->sectionSize(i), widths[i]) << headings[i];
            if (i >= 2 && i < 6) {
                EXPECT_EQ(h->sectionSize(i), widths[i]) << headings[i];
            }
        }
        const std::pair<const char*, const char*> tips[] = {{"TOP", "GO TO TOP OF DATA"},
                                                            {"BOTTOM", "GO TO BOTTOM OF DATA"},
                                                            {"PRINT", "PRINT AUDIT TRIAL REPORT"},
                                                            {"BACKUP", "BACKUP AUDIT TRIAL RECORD"},
                                                            {"DELETE", "DELETE AUDIT TRIAL RECORD"},
                                                            {"EXIT", "EXIT FROM AUDIT TRIAL RECORD"},
                                                            {"SEARCH", "SEARCH AUDIT TRIAL RECORD"}};
        for (const auto& [caption, tip] : tips) {
            ASSERT_NE(w->button(caption), nullptr) << caption;
            EXPECT_EQ(w->button(caption)->toolTip(), tip);
            // Without right 4, only PRINT, BACKUP and DELETE are disabled; every other button
            // stays enabled.
            const bool needs4 =
                std::string(caption) == "PRINT" || std::string(caption) == "BACKUP" || std::string(caption) == "DELETE";
            EXPECT_EQ(w->button(caption)->isEnabled(), !needs4) << caption;
        }
        const QFontMetrics fm = w->list()->table()->fontMetrics();
        EXPECT_GT(h->sectionSize(1), fm.horizontalAdvance("00:00:00")) << "the time is not cut";
        EXPECT_EQ(w->searchField()->maxLength(), 40);
        EXPECT_EQ(currentCell(w, 0), "05/12/2026");
        // The search starts from the record after the current one: from the 5th, the first match
        // for "abc" is ABC PRODUCT on the 6th.
        QTest::keyClicks(w->searchField(), "abc");
        QTest::keyClick(w->searchField(), Qt::Key_Return);
        EXPECT_EQ(currentCell(w, 4), "ABC PRODUCT");
        w->button("BOTTOM")->click();
        EXPECT_EQ(currentCell(w, 4), "PRICE");
        // Closing the screen lets `runAuditTrail` return.
        w->button("EXIT")->click();
    });
    audit::runAuditTrail(site.cx, nullptr, nullptr);
    EXPECT_TRUE(seen);
}

TEST_F(AuditTrailViewTest, TheRangeDialogRefusesAnEmptyDateAndCancelAbandonsTheBackup) {
    site.cx.setText("CTRUSTEE", core::allRights());
    const std::string file = site.dir.file("08122026.TXT");
    onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<audit::AuditTrailDialog*>(d);
        ASSERT_NE(w, nullptr);
        // Replaces the file dialog. The title and the filter's pattern, built from the clock's
        // date, are checked here.
        w->chooseFile = [&](const QString& title, const QString&, const QString& filter) {
            EXPECT_EQ(title, "BACKUP TO FILENAME ?");
            EXPECT_EQ(filter, "Audit trail (08122026.TXT)");
            return QString::fromStdString(file);
        };
        // CANCEL: nothing.
        onNextDialog([](QWidget* r) { qobject_cast<QDialog*>(r)->reject(); }, w);
        w->button("BACKUP")->click();
        // START emptied: OK is refused until it holds a date.
        onNextDialog(
            [](QWidget* r) {
                auto* range = qobject_cast<ui::DateRangeDialog*>(r);
                ASSERT_NE(range, nullptr);
                EXPECT_EQ(range->windowTitle(), "  AUDIT TRIAL BACKUP");
                EXPECT_EQ(range->stopField()->text(), "08/12/2026") << "today";
                // With START empty, Return in STOP is refused: the dialog stays open and the focus
                // goes back to START.
                range->startField()->clear();
                QTest::keyClick(range->stopField(), Qt::Key_Return);
                EXPECT_TRUE(range->isVisible());
                EXPECT_TRUE(range->startField()->hasFocus());
                // With 06/12/2026 to 08/12/2026, OK is accepted and the backup writes the 6th and
                // 7th, as checked after the screen closes.
                range->startField()->setText("06/12/2026");
                QTest::keyClick(range->stopField(), Qt::Key_Return);
            },
            w);
        w->button("BACKUP")->click();
        w->reject();
    });
    audit::runAuditTrail(site.cx, nullptr, nullptr);
    // The backup's message is the last text the screen showed before it closed.
    EXPECT_EQ(site.ui.lastText(), "BACKUP COMPLETED !");
    EXPECT_EQ(testsupport::TempDir::read(file),
              "20261206,\"08:00:00\",\"0000000002\",\"CLERK\",\"ABC PRODUCT\",\"\",\"\"\r\n"
              "20261207,\"08:00:00\",\"0000000003\",\"CLERK\",\"PRICE\",\"\",\"\"\r\n");
}

}  // namespace
