// The weighing screen's wiring on Qt's offscreen platform: what it shows of the session,
// which buttons run the check of the field being left, and Escape during an entry.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "QtTestApp.h"
#include "WeighingFixture.h"
#include "ui/RecordListView.h"
#include "weighing/KeyMap.h"
#include "weighing/WeighingDialog.h"

namespace weighing::testing {
namespace {

// Fixture that builds the weighing dialog over the WeighingTest session and shows it. Its helpers
// drive the dialog with real Qt mouse and key events, so the dialog's own handlers, focus changes
// and shortcuts run as they would for a clerk.
class ScreenTest : public WeighingTest {
protected:
    // The Qt application must exist before any widget is made, so qtApp() comes first. CHLINE is
    // set before the dialog is built because the title test expects "DEMO CO." in the window
    // title. processEvents lets the show settle before a test looks at focus or widget state.
    ScreenTest() {
        testsupport::qtApp();
        cx().setText("CHLINE", "DEMO CO.");
        dialog = std::make_unique<WeighingDialog>(session());
        dialog->show();
        QApplication::processEvents();
    }
    // A real click followed by processEvents, so whatever the click queues has run before the test
    // checks the session or the screen.
    void click(Button b) {
        QTest::mouseClick(dialog->button(b), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The field takes the focus first and has its text selected, so the typed text replaces the
    // old contents instead of being inserted into them. For example, "ZZ" followed by "T01" would
    // otherwise become "ZZT01". The field is not left, so its exit check runs only on a later Tab
    // or button.
    void typeInto(Field f, const QString& text) {
        QLineEdit* e = dialog->field(f);
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // A key pressed where the keyboard's focus is, as the clerk presses it.
    static void key(int k) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        // A fatal assertion here only returns from this helper. The calling test goes on unless it
        // checks HasFatalFailure, as the keyboard tests do.
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, static_cast<Qt::Key>(k));
        QApplication::processEvents();
    }
    // F2, the truck 70-1234 and its four codes, each followed by Enter: a weigh-in ready
    // for its weight.
    void startWeighInByKeyboard() {
        // Makes the dialog the active window, so that key() has a target to fall back on when no
        // widget has focus, and F2 reaches the dialog's shortcut.
        dialog->activateWindow();
        QApplication::processEvents();
        key(Qt::Key_F2);
        // After F2 the session stands at Step::WeighOut with the focus on the truck field. It
        // turns to WeighIn only once the truck is entered with Enter, which the next check
        // confirms.
        ASSERT_EQ(session().step(), Step::WeighOut);
        ASSERT_EQ(QApplication::focusWidget(), dialog->field(Field::Truck));
        QTest::keyClicks(QApplication::focusWidget(), "70-1234");
        key(Qt::Key_Return);
        ASSERT_EQ(session().step(), Step::WeighIn);
        // Each code is typed wherever the focus stands after the previous Enter, so this relies on
        // Enter moving the focus on from field to field. T01 is the type that a later test saves
        // successfully.
        for (const char* code : {"T01", "C01", "P01", "S01"}) {
            QTest::keyClicks(QApplication::focusWidget(), code);
            key(Qt::Key_Return);
        }
    }
    std::unique_ptr<WeighingDialog> dialog;
};

// On the empty site the browse screen shows SAVED, 0/0, a disabled SAVE and a read-only truck
// field. TWO STEP then opens an entry: the status reads SAVE, the truck field becomes editable and
// tinted, Next is disabled, and CALC and IN PROCESS stay enabled.
TEST_F(ScreenTest, ShowsTheScreenAsTheSessionHoldsIt) {
    EXPECT_EQ(dialog->windowTitle(), "  TRUCK WEIHING PROCESS : DEMO CO.");
    EXPECT_EQ(dialog->form()->size(), QSize(605, 440));
    EXPECT_EQ(dialog->statusLabel()->text(), "SAVED");
    EXPECT_EQ(dialog->positionLabel()->text(), "0/0");
    // Only the prefix of each tip is compared: the screen's own text, two spaces and "[". The key
    // names after the bracket are left unchecked.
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
    // The screen's own tip, then the button's keys.
    for (auto [b, tip] : tips) EXPECT_TRUE(dialog->button(b)->toolTip().startsWith(QString(tip) + "  [")) << tip;
    EXPECT_EQ(dialog->directionButton()->toolTip(), "TRUCK DIRECTION");
    EXPECT_FALSE(dialog->button(Button::Save)->isEnabled());
    EXPECT_TRUE(dialog->field(Field::Truck)->isReadOnly());

    click(Button::TwoStep);
    EXPECT_EQ(dialog->statusLabel()->text(), "SAVE");
    EXPECT_FALSE(dialog->field(Field::Truck)->isReadOnly());
    // The colour is matched as literal text, so the same colour written in another notation in the
    // style sheet would not pass.
    EXPECT_TRUE(dialog->field(Field::Truck)->styleSheet().contains("rgb(255,200,200)")) << "light red when open";
    EXPECT_FALSE(dialog->button(Button::Next)->isEnabled());
    EXPECT_TRUE(dialog->button(Button::Calc)->isEnabled());
    EXPECT_TRUE(dialog->button(Button::InProcess)->isEnabled());
}

// Both the Escape and the close() are tried before the single visibility check, so if either one
// is accepted the test fails. Once CANCEL has returned the session to Browsing, the same Escape
// hides the dialog.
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

// Tab from the truck field runs the truck check. The session moves to WeighIn, the in-ticket field
// shows the first ticket zero-padded to ten characters, and the focus goes to the type field.
TEST_F(ScreenTest, TabRunsTheTruckCheckAndOpensTheStep) {
    click(Button::TwoStep);
    typeInto(Field::Truck, "70-1234");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    EXPECT_EQ(session().step(), Step::WeighIn);
    EXPECT_EQ(dialog->field(Field::InNumber)->text(), "0000000001");
    EXPECT_EQ(QApplication::focusWidget(), dialog->field(Field::Type)) << "the type field takes the focus";
}

// READ WEIGHT fills W1 from the scripted reader without the check of the field being left, even
// though "ZZ" is no known type. SAVE runs that check first. A refused pick stops the save with
// nothing written, and after the type is corrected to T01 the save appends the record IN PROCESS.
TEST_F(ScreenTest, ReadWeightActsWithoutTheCheckSaveRunsItFirst) {
    click(Button::TwoStep);
    typeInto(Field::Truck, "70-1234");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    QTest::keyClicks(dialog->field(Field::Type), "ZZ");  // no such type: its check would open the list
    // The scripted reading is pushed before the click that consumes it; its weight, 31000, is what
    // W1 must then show.
    reader.results.push_back(ReadResult{31000, 1});
    click(Button::ReadIn);
    EXPECT_TRUE(picker.asked.empty()) << "W does not run the check of the field being left";
    EXPECT_EQ(dialog->field(Field::W1)->text(), "31000");
    EXPECT_TRUE(dialog->button(Button::Save)->isEnabled());

    // The weight moved the focus off the type field, so typeInto gives it back and reselects "ZZ"
    // before the save is tried.
    EXPECT_NE(QApplication::focusWidget(), dialog->field(Field::Type)) << "after a weight the net weight has the focus";
    typeInto(Field::Type, "ZZ");
    // A nullopt answer means the picker returns no choice, which is how the check is refused here.
    picker.answers.push_back(std::nullopt);
    click(Button::Save);
    ASSERT_EQ(picker.asked.size(), 1u) << "SAVE runs the check first";
    EXPECT_EQ(picker.asked[0].first, 3);
    EXPECT_EQ(session().step(), Step::WeighIn) << "and the refused check stops the save";
    // An empty WData shows that nothing was appended before the check stopped the save.
    EXPECT_EQ(openTable("WData")->recCount(), 0u);
    dialog->field(Field::Type)->selectAll();
    QTest::keyClicks(dialog->field(Field::Type), "T01");
    click(Button::Save);
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
    EXPECT_EQ(dialog->statusLabel()->text(), "IN PROCESS");
    EXPECT_EQ(dialog->positionLabel()->text(), "1/1");
}

// A completed weighing of 70-1234 (31000 in, 12500 out, price 250) on the screen.
class ScreenEditTest : public ScreenTest {
protected:
    // Each test starts from one completed weighing on disk. refresh makes the screen show it
    // instead of the empty site it was built over.
    ScreenEditTest() {
        complete("70-1234", 31000, 12500);
        dialog->refresh();
    }
    // A stored value changed behind the screen, as a correction at another station would.
    void store(const char* column, Value v) {
        // Writes through its own table handle with a lock, commit and unlock, bypassing the
        // session and the screen. If the lock fails, the ASSERT returns from the helper before
        // anything is written.
        auto w = openTable("WData");
        w->goTo(1);
        ASSERT_TRUE(w->lockCurrent());
        w->put(column, v);
        w->commit();
        w->unlock();
    }
    double stored(const char* column) {
        // A fresh open each time, so the value read is the one committed to the table rather than
        // what the screen shows.
        auto w = openTable("WData");
        w->goTo(1);
        return w->get(column).num();
    }
    // Leaves the field by the keyboard.
    void tabFrom(Field f) {
        // The focus is set first so the Tab leaves a focused field and that field's exit check
        // runs.
        dialog->field(f)->setFocus();
        QApplication::processEvents();
        QTest::keyClick(dialog->field(f), Qt::Key_Tab);
        QApplication::processEvents();
    }
};

// The stored values carry three decimals but are displayed rounded, for example 350.125 as
// "350.13". Tabbing through them without typing must not write the rounded display back. After the
// save the third decimal is still stored, and with CAUDITR at Y no audit record appears, because
// no field changed.
TEST_F(ScreenEditTest, TabbingThroughANumberKeepsItsDecimalsAndWritesNoAudit) {
    cx().setText("CAUDITR", "Y");
    store("PRICE", Value::number(350.125, 7, 4));
    store("ADJ_M", Value::number(10.125, 7, 4));
    session().PROTOP();
    click(Button::Edit);
    ASSERT_EQ(session().step(), Step::Edit);
    EXPECT_EQ(dialog->field(Field::Price)->text().trimmed(), "350.13") << "the picture shapes the screen";
    tabFrom(Field::Price);
    tabFrom(Field::AdjM);
    click(Button::Save);
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(stored("PRICE"), 350.125);
    EXPECT_EQ(stored("ADJ_M"), 10.125);
    EXPECT_EQ(openTable("Audit")->recCount(), 0u) << "nothing was changed, so nothing is audited";
}

// The cases run in order on the same record. A refused case therefore stores whatever earlier
// cases left: W1 stays 31000 through four refusals until "30500" is accepted. VAT_R refuses "7,5"
// and keeps 7, then takes "7.5". "12,600" is accepted as 12600 because the comma is the separator
// the screen itself shows.
TEST_F(ScreenEditTest, NumberFieldsTakeOnlyNumbersTheirPictureAllows) {
    struct Case {
        Field field;
        const char* column;
        const char* typed;
        double stored;  // afterwards
        bool refused;
    };
    const Case cases[] = {
        {Field::W1, "W1", "31 000", 31000, true},
        {Field::W1, "W1", "3l000", 31000, true},
        {Field::W1, "W1", "1e3", 31000, true},
        {Field::W1, "W1", "1234567", 31000, true},  // more digits than the field holds
        {Field::Price, "PRICE", "abc", 250, true},
        {Field::Price, "PRICE", "262.125", 250, true},  // more decimals than the picture shows
        {Field::VatRate, "VAT_R", "7,5", 7, true},
        {Field::W1, "W1", "30500", 30500, false},
        {Field::W2, "W2", "12,600", 12600, false},  // the separators the screen itself shows
        {Field::Price, "PRICE", "262.5", 262.5, false},
        {Field::AdjW1, "ADJ_W1", "-500", -500, false},
        {Field::VatRate, "VAT_R", "7.5", 7.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " typed as '" + c.typed + "'");
        click(Button::Edit);
        ASSERT_EQ(session().step(), Step::Edit);
        const QString before = dialog->field(c.field)->text();
        // Cleared for each case, so the message checks see only what this case showed.
        site.ui.shown.clear();
        typeInto(c.field, c.typed);
        QTest::keyClick(dialog->field(c.field), Qt::Key_Tab);
        QApplication::processEvents();
        if (c.refused) {
            EXPECT_NE(site.ui.lastText().find("NUMBER"), std::string::npos) << "refused with a message";
            EXPECT_EQ(dialog->field(c.field)->text(), before) << "the old value kept";
            EXPECT_EQ(QApplication::focusWidget(), dialog->field(c.field)) << "the focus stays";
        } else {
            EXPECT_TRUE(site.ui.shown.empty()) << site.ui.lastText();
        }
        // SAVE runs even after a refusal; because the field holds its old text again, the stored
        // value is unchanged.
        click(Button::Save);
        EXPECT_EQ(session().step(), Step::Browsing);
        EXPECT_EQ(stored(c.column), c.stored);
    }
    // CANCEL drops what was typed without a word.
    click(Button::Edit);
    site.ui.shown.clear();
    typeInto(Field::Price, "abc");
    // CANCEL after invalid input returns to Browsing without running the exit check, so no message
    // is shown.
    click(Button::Cancel);
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_TRUE(site.ui.shown.empty()) << site.ui.lastText();
}

TEST_F(ScreenTest, EnterSavesOnceTheWeightIsTaken) {
    cx().setText("CMETHOD", "2");
    // A weight read (the focus leaves the fields) and the recorded tare (the focus goes
    // to SAVE): Enter saves.
    reader.results.push_back(ReadResult{31000, 1});
    // Only one reading is queued because only the first pass reads a weight; the second takes its
    // weight with TARE IN. The saved count must grow by exactly one per Enter, reaching 1 and then
    // 2.
    const std::pair<const char*, Button> weights[] = {{"NEW-1", Button::ReadIn}, {"70-1234", Button::TareIn}};
    std::uint32_t saved = 0;
    for (auto [truck, b] : weights) {
        SCOPED_TRACE(truck);
        click(Button::TwoStep);
        typeInto(Field::Truck, truck);
        QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
        ASSERT_TRUE(dialog->button(b)->isEnabled());
        click(b);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Enter goes to whichever widget holds the focus after the weight, not to the dialog, as a
        // clerk's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(session().step(), Step::Browsing);
        EXPECT_EQ(openTable("WData")->recCount(), ++saved);
    }
}

// Each click flips the session's direction between 0 and 3 and back.
TEST_F(ScreenTest, DirectionPictureToggles) {
    EXPECT_EQ(session().direction(), 0);
    QTest::mouseClick(dialog->directionButton(), Qt::LeftButton);
    EXPECT_EQ(session().direction(), 3);
    QTest::mouseClick(dialog->directionButton(), Qt::LeftButton);
    EXPECT_EQ(session().direction(), 0);
}

// A two-step weighing with the keyboard alone, as the clerk does it: the F-keys, the
// truck typed, Enter to save, the truck picked again from the trucks on site.
TEST_F(ScreenTest, TheKeyboardAloneWeighsATruckInAndOut) {
    startWeighInByKeyboard();
    // The helper's ASSERTs only leave the helper, so the test stops here if any of them failed.
    if (HasFatalFailure()) return;
    reader.results.push_back(ReadResult{31000, 1});
    key(Qt::Key_F5);
    EXPECT_EQ(num("CSAY22"), 31000);
    key(Qt::Key_Return);
    ASSERT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(dialog->messageBar()->text(), "SAVED  TRUCK 70-1234  TICKET 0000000001  IN PROCESS");

    // F12 puts the focus inside the list of trucks on site. Enter there picks the one in-process
    // truck and opens its weigh-out.
    key(Qt::Key_F12);
    ASSERT_NE(dialog->onSiteList(), nullptr);
    EXPECT_TRUE(dialog->onSiteList()->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_Return);
    ASSERT_EQ(session().step(), Step::WeighOut);
    EXPECT_EQ(dialog->display(kNet)->text(), "") << "no net weight before the weight out";
    reader.results.push_back(ReadResult{12500, 1});
    key(Qt::Key_F5);
    // The net weight is 31000 − 12500 = 18500, shown with a thousands separator.
    EXPECT_EQ(dialog->display(kNet)->text(), "18,500");
    key(Qt::Key_Return);
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_EQ(session().statusCaption(), "COMPLETED");
    EXPECT_EQ(dialog->statusLabel()->text(), "COMPLETED");
    EXPECT_EQ(openTable("WData")->recCount(), 1u);
    // The streamed front() is evaluated only when the assertion fails, that is, when the list is
    // not empty.
    EXPECT_TRUE(messages().empty()) << messages().front();
}

// The real reading is a dialog of its own: when it closes, the window gives the focus back
// to the field that had it before, and Enter must still save.
TEST_F(ScreenTest, EnterSavesAfterTheReadingDialogHasClosed) {
    startWeighInByKeyboard();
    if (HasFatalFailure()) return;
    dialog->field(Field::Type)->setFocus();  // where the clerk left it
    QApplication::processEvents();
    // Each read runs this callback, which opens a modal child dialog that closes itself after 20
    // ms. When that dialog closes, the focus returns to the type field, where the clerk left it.
    reader.during = [this] {
        QDialog reading(dialog.get());
        QTimer::singleShot(20, &reading, &QDialog::accept);
        reading.exec();
    };
    reader.results.push_back(ReadResult{31000, 1});
    key(Qt::Key_F5);
    // Lets the events queued as the reading dialog closes, such as the focus being handed back, be
    // processed before Enter is pressed.
    QTest::qWait(50);
    ASSERT_EQ(num("CSAY22"), 31000);
    key(Qt::Key_Return);
    EXPECT_EQ(session().step(), Step::Browsing);
}

// The browse keys the buttons show move through the weighings from wherever the keyboard's
// focus stands on the screen, as the mouse does.
TEST_F(ScreenTest, BrowseKeysMoveFromWhereverTheFocusIs) {
    // Three weighings are on the site; refresh brings them onto the screen before the moves.
    twoInProcessOneCompleted();
    dialog->refresh();
    dialog->activateWindow();
    QApplication::processEvents();
    // A missing on-site list is kept as nullptr so the loop's ASSERT can name the place that
    // failed.
    const std::pair<const char*, QWidget*> places[] = {
        {"truck field", dialog->field(Field::Truck)},
        {"weight field", dialog->field(Field::W1)},
        {"trucks on site", dialog->onSiteList() ? static_cast<QWidget*>(dialog->onSiteList()->table()) : nullptr},
        {"a picture button", dialog->button(Button::Search)},
    };
    // Each move starts from the last weighing (3/3). Ctrl+Home gives 1/3, Ctrl+End gives 3/3, and
    // PageUp goes one back to 2/3.
    const struct {
        QKeyCombination key;
        const char* position;  // shown after the key, from the last weighing
    } moves[] = {
        {Qt::ControlModifier | Qt::Key_Home, "1/3"},
        {Qt::ControlModifier | Qt::Key_End, "3/3"},
        {QKeyCombination(Qt::Key_PageUp), "2/3"},
    };
    for (auto [where, w] : places) {
        ASSERT_NE(w, nullptr) << where;
        for (const auto& m : moves) {
            // Resets the position to the last weighing before every key, so each move is judged
            // from the same start.
            session().PROBOTTOM();
            dialog->refresh();
            ASSERT_EQ(dialog->positionLabel()->text(), "3/3");
            w->setFocus();
            QApplication::processEvents();
            // The focus must really stand on w; otherwise the key would test another widget.
            ASSERT_EQ(QApplication::focusWidget(), w) << where;
            QTest::keyClick(w, m.key.key(), m.key.keyboardModifiers());
            QApplication::processEvents();
            EXPECT_EQ(dialog->positionLabel()->text().toStdString(), m.position)
                << where << " " << QKeySequence(m.key).toString().toStdString();
        }
    }
}

// No widget of the screen keeps a key its buttons show for itself, in any state: the key
// reaches the screen's shortcut wherever the focus is.
TEST_F(ScreenTest, NoWidgetTakesAButtonsKeyForItself) {
    // Each enabled, focusable child is offered every button key, both the primary and the
    // alternate, as a ShortcutOverride event. A widget that accepts that event keeps the key for
    // itself instead of letting the shortcut fire. The event starts ignored, so only the widget's
    // own accept counts.
    auto check = [this](const char* state) {
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || !w->isEnabled()) continue;
            for (const ButtonKeys& k : buttonKeys())
                for (const char* key : {k.key, k.alt}) {
                    // An empty string means the button has no such key; kCancelKey is left out of
                    // the check.
                    if (!*key || std::string_view(key) == kCancelKey) continue;
                    // Only the first key combination of the sequence is checked.
                    const QKeyCombination c = QKeySequence(QString(key))[0];
                    QKeyEvent override(QEvent::ShortcutOverride, c.key(), c.keyboardModifiers());
                    override.ignore();
                    QApplication::sendEvent(w, &override);
                    EXPECT_FALSE(override.isAccepted())
                        << state << ": " << w->metaObject()->className() << " keeps " << key;
                }
        }
    };
    // The check is run while browsing and again during a weigh-in, because which widgets are
    // enabled differs between the two states.
    twoInProcessOneCompleted();
    dialog->refresh();
    check("browsing");
    click(Button::TwoStep);
    typeInto(Field::Truck, "NEW-1");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    ASSERT_EQ(session().step(), Step::WeighIn);
    check("weigh-in");
}

TEST_F(ScreenTest, EscapeCancelsAnEntryAfterTheQuestion) {
    click(Button::TwoStep);
    typeInto(Field::Truck, "70-1234");
    QTest::keyClick(dialog->field(Field::Truck), Qt::Key_Tab);
    ASSERT_EQ(session().step(), Step::WeighIn);
    // The scripted answer accepts the cancel question. The entry then ends, and the last message
    // shown must be that question.
    site.ui.answers = {true};
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(session().step(), Step::Browsing);
    EXPECT_TRUE(dialog->isVisible()) << "only the entry ends";
    EXPECT_EQ(site.ui.shown.back().text, kCancelQuestion);
}

}  // namespace
}  // namespace weighing::testing
