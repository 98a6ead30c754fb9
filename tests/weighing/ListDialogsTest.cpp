// The weighing screen's two list dialogs on Qt's offscreen platform, opened by the session
// as "C" and SEARCH open them, and worked with the mouse and keys.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "QtTestApp.h"
#include "WeighingFixture.h"
#include "ui/PictureLineEdit.h"
#include "ui/RecordListView.h"
#include "weighing/ListDialogs.h"

namespace weighing::testing {
namespace {

// Shows the real dialogs without their event loop, lets the test act on them, and reports
// what the operator's actions left (accepted or not).
struct QtDriver : InProcessPicker, SearchDialog {
    std::function<void(InProcessDialog&)> onPick;
    std::function<void(SearchListDialog&)> onSearch;
    bool pick(ui::RecordList& list) override {
        InProcessDialog d(list);
        d.show();
        QApplication::processEvents();
        if (onPick) onPick(d);
        return d.result() == QDialog::Accepted;
    }
    void run(WeighingSession& s, ui::RecordList& list) override {
        SearchListDialog d(s, list);
        d.show();
        QApplication::processEvents();
        if (onSearch) onSearch(d);
    }
};

QString cell(ui::RecordListView* v, int row, int column) {
    return v->model()->data(v->model()->index(row, column)).toString();
}

void doubleClickRow(ui::RecordListView* v, int row) {
    QTableView* t = v->table();
    QPoint at = t->visualRect(t->model()->index(row, 1)).center();
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

class ListDialogsTest : public WeighingTest {
protected:
    ListDialogsTest() {
        testsupport::qtApp();
        ports.inProcess = &driver;
        ports.search = &driver;
    }
    QtDriver driver;
};

TEST_F(ListDialogsTest, InProcessListShowsTrucksInProcessAndADoubleClickTakesOne) {
    ASSERT_NO_FATAL_FAILURE(twoInProcessOneCompleted());

    QStringList trucks;
    QString title;
    QSize size;
    driver.onPick = [&](InProcessDialog& d) {
        title = d.windowTitle();
        size = d.size();
        ui::RecordListView* v = d.list();
        // Every column shows its whole text and the last one is not cut off at the right.
        QTableView* t = v->table();
        int right = 0;
        for (int c = 0; c < 5; ++c) {
            const QString text = cell(v, 0, c);
            EXPECT_GE(t->horizontalHeader()->sectionSize(c), t->fontMetrics().horizontalAdvance(text)) << c;
            right += t->horizontalHeader()->sectionSize(c);
        }
        EXPECT_LE(right, t->viewport()->width());
        EXPECT_EQ(v->model()->headerData(4, Qt::Horizontal).toString(), "WEIGHT ");
        for (int r = 0; r < v->model()->rowCount(); ++r) trucks << cell(v, r, 1);
        EXPECT_EQ(cell(v, 1, 4).trimmed(), "15000");
        EXPECT_TRUE(v->model()->data(v->model()->index(1, 4), Qt::TextAlignmentRole).value<int>() & Qt::AlignRight);
        EXPECT_EQ(d.selectButton()->toolTip(), "PLEASE SELECT TRUCK IN PROCESS");
        doubleClickRow(v, 1);
    };
    session().PROADD(Step::WeighOut);
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(title, "  TRUCK IN PROCESS");
    EXPECT_EQ(size.height(), 400);
    EXPECT_GE(size.width(), 488);
    EXPECT_EQ(trucks, (QStringList{"70-1234", "90-0001"})) << "truck order, the completed weighing left out";
    EXPECT_EQ(var("CSAY01").substr(0, 8), "90-0001 ");

    // SELECT takes the highlighted row; the list opened on the first truck in process.
    driver.onPick = [](InProcessDialog& d) { QTest::mouseClick(d.selectButton(), Qt::LeftButton); };
    session().cancel();
    session().PROADD(Step::WeighOut);
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(var("CSAY01").substr(0, 8), "70-1234 ");

    // Closed without a choice: the field stays blank.
    driver.onPick = [](InProcessDialog& d) { d.reject(); };
    session().cancel();
    session().PROADD(Step::WeighOut);
    EXPECT_TRUE(session().GTARE());
    EXPECT_EQ(var("CSAY01"), std::string(20, ' '));
}

// SEARCH (F7) on the last weighing finds the first one: the find-next goes round.
TEST_F(ListDialogsTest, SearchFromTheLastWeighingFindsTheFirst) {
    weighIn("70-1234", 31000);
    weighIn("80-9999", 20000);
    session().PROBOTTOM();
    ASSERT_EQ(var("CSAY01").substr(0, 7), "80-9999");
    driver.onSearch = [&](SearchListDialog& d) {
        d.textField()->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(d.textField(), "70-1234");
        QTest::keyClick(d.textField(), Qt::Key_Tab);
        QApplication::processEvents();
        ui::PictureLineEdit::runPendingChecks();
        EXPECT_EQ(cell(d.list(), d.list()->window().rowPos(), 1), "70-1234");
    };
    session().PROCSEEK();
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1234");
    EXPECT_EQ(site.ui.lastText(), "");
}

TEST_F(ListDialogsTest, SearchTextFieldFindsTheNextMatchAndTheButtonsMoveTheList) {
    weighIn("70-1234", 31000);
    weighIn("80-9999", 20000);
    weighIn("70-1235", 25000);
    session().PROTOP();

    QString title;
    driver.onSearch = [&](SearchListDialog& d) {
        title = d.windowTitle();
        EXPECT_EQ(d.button("TOP")->toolTip(), "GO TO TOP OF FILE");
        ASSERT_NE(d.textLabel(), nullptr);
        EXPECT_EQ(d.textLabel()->text(), "&SEARCH");
        EXPECT_EQ(d.textLabel()->buddy(), d.textField()) << "the label names the text field";
        // Typed text and Tab: the find-next runs with the trimmed text and the list follows.
        d.textField()->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(d.textField(), "  25000");
        QTest::keyClick(d.textField(), Qt::Key_Tab);
        QApplication::processEvents();
        ui::PictureLineEdit::runPendingChecks();
        ui::RecordListView* v = d.list();
        EXPECT_EQ(cell(v, v->window().rowPos(), 1), "70-1235");
    };
    session().PROCSEEK();
    EXPECT_EQ(title, "  TRUCK WEIGHING DATA");
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1235") << "the screen shows the record the list was on";

    // BOTTOM then TOP: the screen shows the first weighing (order 2: in-date, time, ticket).
    driver.onSearch = [](SearchListDialog& d) {
        QTest::mouseClick(d.button("BOTTOM"), Qt::LeftButton);
        EXPECT_EQ(cell(d.list(), d.list()->window().rowPos(), 1), "70-1235");
        QTest::mouseClick(d.button("TOP"), Qt::LeftButton);
    };
    session().PROCSEEK();
    EXPECT_EQ(var("CSAY01").substr(0, 7), "70-1234");

    // A double click on a row shows that row and closes the dialog.
    bool closed = false;
    driver.onSearch = [&](SearchListDialog& d) {
        doubleClickRow(d.list(), 1);
        closed = !d.isVisible() && d.result() == QDialog::Accepted;
    };
    session().PROCSEEK();
    EXPECT_TRUE(closed);
    EXPECT_EQ(var("CSAY01").substr(0, 7), "80-9999");
}

}  // namespace
}  // namespace weighing::testing
