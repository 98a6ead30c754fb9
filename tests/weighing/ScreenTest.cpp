// The weighing screen's wiring on Qt's offscreen platform: what it shows of the session,
// which buttons run the check of the field being left, and Escape during an entry.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "QtTestApp.h"
#include "WeighingFixture.h"
#include "weighing/WeighingDialog.h"

namespace weighing::testing {
namespace {

class ScreenTest : public WeighingTest {
protected:
    ScreenTest() {
        testsupport::qtApp();
        cx().setText("CHLINE", "DEMO CO.");
        dialog = std::make_unique<WeighingDialog>(session());
        dialog->show();
        QApplication::processEvents();
    }
    void click(Button b) {
        QTest::mouseClick(dialog->button(b), Qt::LeftButton);
        QApplication::processEvents();
    }
    void typeInto(Field f, const QString& text) {
        QLineEdit* e = dialog->field(f);
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    std::unique_ptr<WeighingDialog> dialog;
};

TEST_F(ScreenTest, ShowsTheScreenAsTheSessionHoldsIt) {
    EXPECT_EQ(dialog->windowTitle(), "  TRUCK WEIHING PROCESS : DEMO CO.");
    EXPECT_EQ(dialog->size(), QSize(605, 440));
    EXPECT_EQ(dialog->statusLabel()->text(), "SAVED");
    EXPECT_EQ(dialog->positionLabel()->text(), "0/0");
    const std::pair<Button, const char*> tips[] = {{Button::Prev, "PREVIOUS RECORD"},
                                                   {Button::Next, "NEXT RECORD"},
                                                   {Button::Top, "FIRST RECORD"},
                                                   {Button::Bottom, "LAST RECORD"},
                                                   {Button::TwoStep, "2 STEP WEIGHING"},
                                                   {Button::OneStep, "1 STEP WEIGHING"},
                                                   {Button::Edit, "EDITING"},
                                                   {Button::Delete, "DELETING"},
                                                   {Button::Search, "SEARCHING"},
                                                   {Button::Print, "TICKET PRINTING"},
                                                   {Button::Calc, "CALCULATOR"},
                                                   {Button::Exit, "EXIT"},
                                                   {Button::InProcess, "IN PROCESS TRUCK"},
                                                   {Button::ReadIn, "READ WEIGHT"},
                                                   {Button::TareOut, "HISTORY WEIGHT"}};
    for (auto [b, tip] : tips) EXPECT_EQ(dialog->button(b)->toolTip(), tip);
    EXPECT_EQ(dialog->directionButton()->toolTip(), "TRUCK DIRECTION");
    EXPECT_FALSE(dialog->button(Button::Save)->isEnabled());
    EXPECT_TRUE(dialog->field(Field::Truck)->isReadOnly());

    click(Button::TwoStep);
    EXPECT_EQ(dialog->statusLabel()->text(), "SAVE");
    EXPECT_FALSE(dialog->field(Field::Truck)->isReadOnly());
    EXPECT_TRUE(dialog->field(Field::Truck)->styleSheet().contains("rgb(255,200,200)")) << "light red when open";
    EXPECT_FALSE(dialog->button(Button::Next)->isEnabled());
    EXPECT_TRUE(dialog->button(Button::Calc)->isEnabled());
    EXPECT_TRUE(dialog->button(Button::InProcess)->isEnabled());
}

TEST_F(ScreenTest, EscapeAndCloseAreRefusedDuringAnEntry) {
    click(Button::TwoStep);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    click(Button::Cancel);
    EXPECT_EQ(session().step(), Step::Browsing);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ScreenTest, TabRunsTheTruckCheckAndOpensTheStep) {
    click(Button::TwoStep);
    typeInto(Field::Truck, "70-1234");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    EXPECT_EQ(session().step(), Step::WeighIn);
    EXPECT_EQ(dialog->field(Field::InNumber)->text(), "0000000001");
    EXPECT_EQ(QApplication::focusWidget(), dialog->field(Field::Type)) << "the type field takes the focus";
}

TEST_F(ScreenTest, ReadWeightActsWithoutTheCheckSaveRunsItFirst) {
    click(Button::TwoStep);
    typeInto(Field::Truck, "70-1234");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    QTest::keyClicks(dialog->field(Field::Type), "ZZ");  // no such type: its check would open the list
    reader.results.push_back(ReadResult{31000, 1});
    click(Button::ReadIn);
    EXPECT_TRUE(picker.asked.empty()) << "W does not run the check of the field being left";
    EXPECT_EQ(dialog->field(Field::W1)->text(), "31000");
    EXPECT_TRUE(dialog->button(Button::Save)->isEnabled());

    EXPECT_NE(QApplication::focusWidget(), dialog->field(Field::Type)) << "after a weight the net weight has the focus";
    typeInto(Field::Type, "ZZ");
    picker.answers.push_back(std::nullopt);
    click(Button::Save);
    ASSERT_EQ(picker.asked.size(), 1u) << "SAVE runs the check first";
    EXPECT_EQ(picker.asked[0].first, 3);
    EXPECT_EQ(session().step(), Step::WeighIn) << "and the refused check stops the save";
    EXPECT_EQ(openTable("WData")->recCount(), 0u);
    dialog->field(Field::Type)->selectAll();
    QTest::keyClicks(dialog->field(Field::Type), "T01");
    click(Button::Save);
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
    EXPECT_EQ(dialog->statusLabel()->text(), "IN PROCESS");
    EXPECT_EQ(dialog->positionLabel()->text(), "1/1");
}

TEST_F(ScreenTest, DirectionPictureToggles) {
    EXPECT_EQ(session().direction(), 0);
    QTest::mouseClick(dialog->directionButton(), Qt::LeftButton);
    EXPECT_EQ(session().direction(), 3);
    QTest::mouseClick(dialog->directionButton(), Qt::LeftButton);
    EXPECT_EQ(session().direction(), 0);
}

}  // namespace
}  // namespace weighing::testing
