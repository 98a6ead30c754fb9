// The code table screens on Qt's offscreen platform: the list window and the editor forms
// through the Qt picker, the record list's drawing and keys, and the picture edit field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CodesFixture.h"
#include "QtTestApp.h"
#include "codes/BrowserWindow.h"
#include "codes/EditorDialog.h"
#include "codes/QtCodeScreens.h"
#include "core/Login.h"
#include "shell/UserDialogs.h"
#include "ui/Colours.h"
#include "ui/PictureLineEdit.h"
#include "ui/RecordListView.h"
#include "ui/UpperCaseEdit.h"

namespace codestest {
namespace {

using testsupport::onNextDialog;

// The Qt application is created before the base SetUp runs; every test then has four Company
// codes, with OLD stored deleted.
class CodeScreensTest : public CodesTest {
protected:
    void SetUp() override {
        testsupport::qtApp();
        CodesTest::SetUp();
        addCodes("Company", {{"ABC", "ALPHA BRAVO"}, {"ABD", "ALPHA DELTA"}, {"OLD", "GONE"}, {"XYZ", "XRAY"}},
                 {"OLD"});
    }
    // The two callbacks count PASSWORD and TRUSTEE presses on the user form; they capture this and
    // touch the counters only when a button runs them, after construction.
    codes::QtCodeScreens qt{nullptr, [this](QWidget*) { ++passwords; }, [this](QWidget*) { ++rights; }};
    int passwords = 0, rights = 0;
    // The last test's screen callbacks capture nothing and reach the context through this pointer,
    // which that test sets before POPCODE.
    static inline core::Context* cx_ = nullptr;  // for the shell's dialogs

    // Acts on the list window that POPCODE opens next: `onForm` on the editor form that
    // `onList` opens over it (by a button), once the form is in front.
    static void onListAndForm(std::function<void(codes::BrowserWindow*)> onList,
                              std::function<void(codes::EditorDialog*)> onForm) {
        // The form's handler is registered, with the list window as parent, before onList runs,
        // because the button onList clicks opens the form and returns only once the form has
        // closed.
        onNextDialog([onList, onForm](QWidget* d) {
            auto* w = qobject_cast<codes::BrowserWindow*>(d);
            ASSERT_NE(w, nullptr);
            onNextDialog(
                [onForm](QWidget* f) {
                    auto* form = qobject_cast<codes::EditorDialog*>(f);
                    ASSERT_NE(form, nullptr);
                    onForm(form);
                },
                w);
            onList(w);
        });
    }
};

// Returns the column-0 text of the list's current row, that is, the highlighted code.
std::string selectedCode(codes::BrowserWindow* w) {
    QTableView* t = w->list()->table();
    QModelIndex i = t->selectionModel()->currentIndex();
    return t->model()->index(i.row(), 0).data().toString().toStdString();
}

// The typed prefix ab is shown upper-cased and positions the list on ABC; Escape closes the window
// unaccepted and hands back the original text unchanged, trailing spaces included.
TEST_F(CodeScreensTest, ThePickListOpensOnThePrefixAndEscapeGivesBackWhatWasTyped) {
    bool seen = false;
    onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<codes::BrowserWindow*>(d);
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), "  COMPANY CODE TABLE");
        EXPECT_EQ(w->codeField()->text(), "AB");
        EXPECT_EQ(selectedCode(w), "ABC");
        QHeaderView* h = w->list()->table()->horizontalHeader();
        EXPECT_EQ(h->model()->headerData(0, Qt::Horizontal).toString(), "  CODE");
        EXPECT_EQ(h->model()->headerData(1, Qt::Horizontal).toString(), "  COMPANY");
        EXPECT_TRUE(h->styleSheet().contains("background-color: rgb(255,0,0); color: white"));
        const QPalette p = w->list()->table()->palette();
        EXPECT_EQ(p.color(QPalette::Base), QColor(192, 192, 192));
        EXPECT_EQ(p.color(QPalette::Highlight), QColor(0, 255, 0));
        EXPECT_TRUE(w->list()->table()->showGrid());
        // The count includes the deleted OLD row.
        EXPECT_EQ(w->countLabel()->text(), "Rec.=4");
        for (const char* b : {"OK", "ADD", "EDIT", "DELETE", "TOP", "BOTTOM", "SEEK"})
            EXPECT_NE(w->button(b), nullptr) << b;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    codes::PickResult r = codes::POPCODE(cx, qt, codes::PopMode::PickList, 1, "ab  ");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.value, "ab  ");
}

TEST_F(CodeScreensTest, EnterRefusesADeletedRowAndOkTakesIt) {
    onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<codes::BrowserWindow*>(d);
        ASSERT_NE(w, nullptr);
        // Type the filter and press Enter: the list goes to OLD and takes the focus.
        w->codeField()->setFocus();
        w->codeField()->selectAll();
        QTest::keyClicks(w->codeField(), "old");
        EXPECT_EQ(w->codeField()->text(), "OLD");
        QTest::keyClick(w->codeField(), Qt::Key_Return);
        EXPECT_EQ(selectedCode(w), "OLD");
        QTableView* t = w->list()->table();
        QModelIndex cur = t->selectionModel()->currentIndex();
        // The deleted row's text is drawn red, the live first row black.
        EXPECT_EQ(t->model()->index(cur.row(), 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        EXPECT_EQ(t->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
        // Enter on the deleted row is refused and the window stays open, yet OK still returns OLD
        // as accepted.
        QTest::keyClick(t, Qt::Key_Return);
        EXPECT_EQ(site.ui.lastText(), "DELETED RECORD !");
        EXPECT_TRUE(w->isVisible());
        w->button("OK")->click();
    });
    codes::PickResult r = codes::POPCODE(cx, qt, codes::PopMode::PickList, 1, "Q");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(rtrim(r.value), "OLD");

    // A double click on a live row takes it.
    onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<codes::BrowserWindow*>(d);
        ASSERT_NE(w, nullptr);
        QTableView* t = w->list()->table();
        // With no filter the rows are ABC, ABD, OLD, XYZ, so row 1 is ABD.
        QRect row1 = t->visualRect(t->model()->index(1, 1));
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, row1.center());
    });
    r = codes::POPCODE(cx, qt, codes::PopMode::PickList, 1, "");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(rtrim(r.value), "ABD");
}

// With right 4 only, ADD, EDIT and DELETE are enabled on Company and disabled on the user table,
// while OK, TOP, BOTTOM and SEEK stay enabled on both; Enter on a user row gives the no-authority
// message.
TEST_F(CodeScreensTest, TheUserTableIsReadOnlyWithoutRightFourteen) {
    addCodes("Userlist", {{"ADMIN", "ADMINISTRATOR"}});
    cx.setText("CTRUSTEE", rightsWith({4}));
    for (int table : {1, 7}) {
        onNextDialog([&](QWidget* d) {
            auto* w = qobject_cast<codes::BrowserWindow*>(d);
            ASSERT_NE(w, nullptr);
            for (const char* b : {"ADD", "EDIT", "DELETE"}) EXPECT_EQ(w->button(b)->isEnabled(), table == 1) << b;
            for (const char* b : {"OK", "TOP", "BOTTOM", "SEEK"}) EXPECT_TRUE(w->button(b)->isEnabled()) << b;
            if (table == 7) {
                QTest::keyClick(w->list()->table(), Qt::Key_Return);
                EXPECT_EQ(site.ui.lastText(), "YOU HAVE NO AUTHORITY !");
            }
            // Closing the window lets POPCODE return so the loop can open the next table.
            w->reject();
        });
        codes::POPCODE(cx, qt, codes::PopMode::Maintenance, table);
    }
}

// stage is set at the end of the form's handler, so seeing 1 right after the ADD click shows the
// form was saved and closed before the click returned; the list then counts five rows with ABE
// highlighted.
TEST_F(CodeScreensTest, AddThroughTheFormRefusesADuplicateAndSaves) {
    int stage = 0;
    onListAndForm(
        [&](codes::BrowserWindow* w) {
            w->button("ADD")->click();
            EXPECT_EQ(stage, 1);
            EXPECT_EQ(w->countLabel()->text(), "Rec.=5");
            EXPECT_EQ(selectedCode(w), "ABE");
            w->reject();
        },
        [&](codes::EditorDialog* form) {
            EXPECT_EQ(form->windowTitle(), "  APPEND NEW DATA");
            // The PASSWORD button appears only on the user table's form, not on Company's.
            EXPECT_EQ(form->button("PASSWORD"), nullptr);
            ui::PictureLineEdit* code = form->field(0);
            EXPECT_TRUE(code->hasFocus());
            QTest::keyClicks(code, "abd");
            EXPECT_EQ(code->text(), "ABD");
            QTest::keyClick(code, Qt::Key_Tab);
            QApplication::processEvents();  // the leave check runs once the focus has moved
            // ABD already exists, so leaving the code field reports a duplicate and keeps the
            // focus there.
            EXPECT_EQ(site.ui.lastText(), "REPLICATION DATA !");
            EXPECT_TRUE(code->hasFocus());
            // SAVE from the refused field saves nothing and keeps the form open.
            form->button("SAVE")->click();
            EXPECT_TRUE(form->isVisible());
            code->selectAll();
            QTest::keyClicks(code, "abe");
            QTest::keyClick(code, Qt::Key_Tab);
            QApplication::processEvents();
            // ABE is new, so the check passes and the focus moves on to the name.
            EXPECT_TRUE(form->field(1)->hasFocus());
            QTest::keyClicks(form->field(1), "ALPHA ECHO");
            form->button("SAVE")->click();
            stage = 1;
        });
    codes::POPCODE(cx, qt, codes::PopMode::Maintenance, 1);
    EXPECT_EQ(stored("Company"), (std::vector<std::string>{"ABC|ALPHA BRAVO", "ABD|ALPHA DELTA", "ABE|ALPHA ECHO",
                                                           "*OLD|GONE", "XYZ|XRAY"}));
    EXPECT_EQ(cx.areas().areaOf("Company"), 0);
}

// SAVE clicked straight from the CODE field runs the name's check too: the form stays
// open with the focus in the empty name, and nothing is stored until it is filled.
TEST_F(CodeScreensTest, SaveFromTheCodeFieldChecksTheEmptyName) {
    int stage = 0;
    onListAndForm(
        [](codes::BrowserWindow* w) {
            w->button("ADD")->click();
            w->reject();
        },
        [&](codes::EditorDialog* form) {
            ui::PictureLineEdit* code = form->field(0);
            ASSERT_TRUE(code->hasFocus());
            QTest::keyClicks(code, "new");
            QTest::mouseClick(form->button("SAVE"), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(form->isVisible()) << "an empty name is not saved";
            EXPECT_TRUE(form->field(1)->hasFocus());
            QTest::keyClicks(form->field(1), "NEW COMPANY");
            QTest::mouseClick(form->button("SAVE"), Qt::LeftButton);
            // 1 if the second SAVE left the form open, 2 if it closed it; the test expects 2.
            stage = form->isVisible() ? 1 : 2;
        });
    codes::POPCODE(cx, qt, codes::PopMode::Maintenance, 1);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(stored("Company"), (std::vector<std::string>{"ABC|ALPHA BRAVO", "ABD|ALPHA DELTA", "NEW|NEW COMPANY",
                                                           "*OLD|GONE", "XYZ|XRAY"}));
}

// The truck and product forms run on the test picker, not the Qt screens; the WEIGHT field is
// read-only unless CTRKHIS is 1, and shows its value right-aligned.
TEST_F(CodeScreensTest, TheFormsShowPicturesReadOnlyWeightsAndTheUserButtons) {
    add("TruckDT",
        {{{"CODE", Value::text("70-1234")}, {"NAME", Value::text("HINO")}, {"WEIGHT", Value::integer(8450, 10)}}});
    addCodes("Userlist", {{"CLERK", "SHIFT CLERK"}});
    for (const char* trkhis : {"0", "1"}) {
        cx.setText("CTRKHIS", trkhis);
        codes::BrowserSession& s = browse(4);
        // begin() must succeed before an EditorDialog is built on the session.
        codes::EditorSession e(cx, picker, 4, s.list(), false);
        ASSERT_TRUE(e.begin());
        codes::EditorDialog form(e);
        ui::PictureLineEdit* weight = form.findChild<ui::PictureLineEdit*>("WEIGHT");
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->isReadOnly(), std::string(trkhis) != "1") << trkhis;
        EXPECT_EQ(weight->text(), "8450");
        EXPECT_EQ(weight->alignment() & Qt::AlignRight, Qt::AlignRight);
    }
    // With the price picture 999,999.99, 350 is shown as 350.00: below 1000 no comma appears.
    cx.setText("FPRCPIC", "999,999.99");
    add("Product",
        {{{"CODE", Value::text("SAND")}, {"NAME", Value::text("SAND")}, {"PRICE_T", Value::number(350, 6, 3)}}});
    codes::BrowserSession& p = browse(2);
    codes::EditorSession pe(cx, picker, 2, p.list(), false);
    ASSERT_TRUE(pe.begin());
    codes::EditorDialog productForm(pe);
    EXPECT_EQ(productForm.findChild<ui::PictureLineEdit*>("PRICE_T")->text(), "350.00");

    codes::BrowserSession& u = browse(7);
    // The user form's session is bound to qt, whose callbacks count one PASSWORD and one TRUSTEE
    // click.
    codes::EditorSession ue(cx, qt, 7, u.list(), false);
    ASSERT_TRUE(ue.begin());
    codes::EditorDialog userForm(ue);
    ASSERT_NE(userForm.button("PASSWORD"), nullptr);
    userForm.button("PASSWORD")->click();
    userForm.button("TRUSTEE")->click();
    EXPECT_EQ(passwords, 1);
    EXPECT_EQ(rights, 1);
}

// Every editor as the operator works it: the list from the menu, EDIT, a new name typed,
// SAVE clicked with the mouse, the list closed; on the user form PASSWORD and TRUSTEE open
// the shell's own dialogs first. Run under AddressSanitizer too, where a form that read
// its fields while being destroyed stopped the program.
TEST_F(CodeScreensTest, EveryEditorOpensEditsAndClosesThroughTheScreens) {
    // Each of the seven files browsed by tables 1 to 7 gets a first row to edit: Company already
    // holds ABC from SetUp, and Cartype also needs FACTOR.
    for (const char* file : {"Product", "TruckDT", "Subcon", "Replist"}) addCodes(file, {{"K1", "FIRST"}});
    add("Cartype", {{{"CODE", Value::text("K1")}, {"NAME", Value::text("FIRST")}, {"FACTOR", Value::text("1")}}});
    addCodes("Userlist", {{"CLERK", "FIRST"}});
    codes::QtCodeScreens screens(
        nullptr, [](QWidget* parent) { shell::PASSUSER(*cx_, parent); },
        [](QWidget* parent) { shell::TRUSUSER(*cx_, parent); });
    // Set before the loop so the callbacks can reach the context when PASSWORD and TRUSTEE are
    // clicked.
    cx_ = &cx;
    auto mouseClick = [](QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
    for (int table = 1; table <= 7; ++table) {
        SCOPED_TRACE("table " + std::to_string(table));
        bool saved = false;
        onListAndForm(
            [&](codes::BrowserWindow* w) {
                // EDIT opens the form on the highlighted first row; once the form's handler
                // returns, the list is closed.
                mouseClick(w->button("EDIT"));
                w->reject();
            },
            [&](codes::EditorDialog* form) {
                ui::PictureLineEdit* name = form->field(1);
                QTest::mouseClick(name, Qt::LeftButton);
                name->selectAll();
                QTest::keyClicks(name, "EDITED");
                if (table == 7) {
                    // Each dialog's handler is put in place, parented on the form, before its
                    // button is clicked to open it.
                    onNextDialog(
                        [](QWidget* p) {
                            auto* pw = qobject_cast<shell::PasswordDialog*>(p);
                            ASSERT_NE(pw, nullptr);
                            for (ui::UpperCaseEdit* e : pw->fields()) {
                                e->setFocus();
                                // Lower-case pw1 is typed into every field; USERCHK below accepts
                                // PW1, so the text is kept upper-case.
                                QTest::keyClicks(e, "pw1");
                            }
                            QTest::mouseClick(pw->findChild<QPushButton*>("ok"), Qt::LeftButton);
                        },
                        form);
                    mouseClick(form->button("PASSWORD"));
                    onNextDialog(
                        [](QWidget* r) {
                            auto* rd = qobject_cast<shell::RightsDialog*>(r);
                            ASSERT_NE(rd, nullptr);
                            // Focus goes to box 2 before the click toggles it, and save then
                            // stores the rights.
                            rd->box(2)->setFocus();
                            QTest::mouseClick(rd->box(2), Qt::LeftButton);
                            QTest::mouseClick(rd->findChild<QPushButton*>("save"), Qt::LeftButton);
                        },
                        form);
                    mouseClick(form->button("TRUSTEE"));
                    // Focus goes back to the name before SAVE, as it would after typing there.
                    name->setFocus();
                }
                mouseClick(form->button("SAVE"));
                // SAVE closes the form when it succeeds; otherwise the form is rejected so POPCODE
                // returns and the failure shows in EXPECT_TRUE(saved).
                saved = !form->isVisible();
                if (!saved) form->reject();
            });
        codes::POPCODE(cx, screens, codes::PopMode::Maintenance, table);
        EXPECT_TRUE(saved);
        const std::string file = codes::codeTable(table, "").file;
        const std::string first = stored(file).at(0);
        // Compared from the first bar, so any code passes, ABC for Company and K1 elsewhere, as
        // long as the name is EDITED.
        EXPECT_EQ(first.substr(first.find('|')), "|EDITED");
    }
    // The password and the rights were stored on the way.
    EXPECT_EQ(stored("Userlist", "TRUSTEE")[0], "CLERK|EDITED| \x02");
    // Both texts are given padded with trailing spaces; the lower-case pw1 typed earlier is
    // accepted as PW1.
    EXPECT_TRUE(core::USERCHK(cx, "CLERK ", "PW1   "));
}

// 300 products, K1000 to K1299; the list reads only as many rows as the view's height fits, and
// the model holds exactly those rows.
TEST_F(CodeScreensTest, TheRecordListFillsItsHeightAndMovesWithTheKeys) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 300; ++i) many.push_back({"K" + std::to_string(1000 + i), "NAME"});
    addCodes("Product", many);
    codes::BrowserSession& s = browse(2);
    ui::RecordListView view(s.list());
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    const int fit = view.linesThatFit();
    EXPECT_GT(fit, 5);
    EXPECT_EQ(s.list().rows(), fit);
    EXPECT_EQ(view.model()->rowCount(), fit);
    QTableView* t = view.table();
    auto current = [&] { return t->model()->index(t->selectionModel()->currentIndex().row(), 0).data().toString(); };
    EXPECT_EQ(current(), "K1000");
    QTest::keyClick(t, Qt::Key_Down);
    EXPECT_EQ(current(), "K1001");
    QTest::keyClick(t, Qt::Key_End);
    EXPECT_EQ(current(), "K1299");
    EXPECT_EQ(view.scrollBar()->value(), 1000);
    QTest::keyClick(t, Qt::Key_PageUp);
    // PageUp moves back by one window: with 12 lines fitting, from K1299 to K1287.
    EXPECT_EQ(current(), QString("K%1").arg(1299 - fit));
    QTest::keyClick(t, Qt::Key_Home);
    EXPECT_EQ(current(), "K1000");
    EXPECT_EQ(view.scrollBar()->value(), 0);
    // The bar's page step goes a page down; a click picks the row under it.
    view.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // From K1000 one page step lands fit rows further on, K1012 if 12 lines fit.
    EXPECT_EQ(current(), QString("K%1").arg(1000 + fit));
    QRect r = t->visualRect(t->model()->index(2, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    // The click also moves the table to the clicked row's record, so its CODE matches that row's
    // column-0 text.
    EXPECT_EQ(rtrim(s.table().get("CODE").str()), t->model()->index(2, 0).data().toString().toStdString());
    // Taller: more rows are read.
    view.resize(400, 500);
    QApplication::processEvents();
    EXPECT_GT(s.list().rows(), fit);
    EXPECT_EQ(view.model()->rowCount(), s.list().rows());
}

// The code picture @! upper-cases and its width of 6 cuts off extra keys; valid runs when the
// focus leaves the code field, except toward CANCEL, named by skipCheckFor.
TEST_F(CodeScreensTest, ThePictureFieldTypesAsThePictureSaysAndKeepsTheFocusOnAFailedCheck) {
    QWidget form;
    ui::PictureLineEdit code(ui::PictureRules("@!", 'C', 6, 0), &form);
    ui::PictureLineEdit price(ui::PictureRules("999,999.99", 'N', 10, 3), &form);
    QPushButton cancel("CANCEL", &form);
    code.skipCheckFor(&cancel);
    int checks = 0;
    code.valid = [&] {
        ++checks;
        return !code.text().trimmed().isEmpty();
    };
    form.show();
    form.activateWindow();
    // Focus changes are only delivered once the window is active, so the test waits up to 2000 ms
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    code.setFocus();
    QTest::keyClicks(&code, "ab1cdefg");
    // ab1cdefg is upper-cased and stops after six characters: AB1CDE.
    EXPECT_EQ(code.text(), "AB1CDE");
    EXPECT_EQ(code.value().str(), "AB1CDE");
    code.clear();
    QTest::keyClick(&code, Qt::Key_Tab);
    QApplication::processEvents();
    // Tab ran the check once; the empty field fails it and keeps the focus.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(code.hasFocus()) << "an empty code keeps the focus";
    // CANCEL takes the focus without a check.
    cancel.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Still one check: moving to CANCEL skips it.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(cancel.hasFocus());

    price.setValue(Value::number(4500, 6, 3));
    // Without focus the value is shown with the thousands comma; with focus the comma is dropped
    // for editing.
    EXPECT_EQ(price.text(), "4,500.00");
    price.setFocus();
    EXPECT_EQ(price.text(), "4500.00");
    price.selectAll();
    QTest::keyClicks(&price, "12x34.567");
    // The letter x is refused and only two decimals are kept, so 12x34.567 becomes 1234.56;
    // leaving the field puts the comma back.
    EXPECT_EQ(price.text(), "1234.56");
    cancel.setFocus();
    EXPECT_EQ(price.text(), "1,234.56");
    EXPECT_DOUBLE_EQ(price.value().num(), 1234.56);
}

}  // namespace
}  // namespace codestest
