// The settings editor's dialog as an operator uses it: the tabs and their accelerators, a
// WEIGHT TYPE that is not allowed keeps the focus, and Escape saves like SAVE.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "QtTestApp.h"
#include "TestContext.h"
#include "ports/Profile.h"
#include "shell/VarSetDialog.h"
#include "ui/PictureLineEdit.h"
#include "xbase/Text.h"

namespace {

// The dialog is modal, so every check on it runs in the callback that onNextDialog hooks in before
// VARSET opens it; VARSET returns only after the Escape at the end closes the dialog, and the
// assertions after the call read what that close saved.
TEST(VarSetDialogTest, AWeightTypeNotAllowedKeepsTheFocusAndEscapeSaves) {
    testsupport::qtApp();
    testsupport::SiteContext site(true);
    // Only set once the cast succeeds: an ASSERT failing inside the lambda returns from the lambda
    // alone, so ASSERT_TRUE(seen) after VARSET is what stops the test when no VarSetDialog
    // appeared.
    bool seen = false;
    testsupport::onNextDialog([&](QWidget* d) {
        auto* w = qobject_cast<shell::VarSetDialog*>(d);
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), "  VARIABLE SETTING");
        ASSERT_EQ(w->tabs()->count(), 5);
        const char* tabs[] = {"&Register", "&Path", "&Comm.port", "&Assign", "&Misc."};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w->tabs()->tabText(i), tabs[i]);
        // The COMPANY field shows the context's CHLINE with its trailing blanks trimmed.
        EXPECT_EQ(w->field("COMPANY")->text().toStdString(), xbase::trimTrailing(site.cx.text("CHLINE")));

        // Index 4 is "&Misc.", the last of the five tabs checked above, which holds WEIGHT TYPE
        // and SOUND.
        w->tabs()->setCurrentIndex(4);
        ui::PictureLineEdit* method = w->field("WEIGHT TYPE");
        method->setFocus();
        // Lets the focus change be handled before any key is sent, so the keys reach a field that
        // has the focus.
        QApplication::processEvents();
        // With the text selected, the typed key replaces the field's value instead of being added
        // to it.
        method->selectAll();
        QTest::keyClicks(method, "4");
        QTest::keyClick(method, Qt::Key_Tab);
        QApplication::processEvents();  // the leave check runs once the focus has moved
        EXPECT_TRUE(method->hasFocus()) << "4 cannot be left";
        method->selectAll();
        QTest::keyClicks(method, "3");
        QTest::keyClick(method, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_FALSE(method->hasFocus()) << "3 is accepted";
        ui::PictureLineEdit* sound = w->field("SOUND");
        sound->setFocus();
        sound->selectAll();
        QTest::keyClicks(sound, "n");
        // SOUND's picture turns the typed lowercase n into N.
        EXPECT_EQ(sound->text(), "N");
        // Sent to the dialog, not the field; the profile and CMETHOD checked below show that this
        // close saved the edits.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    shell::VARSET(site.cx, nullptr);
    ASSERT_TRUE(seen);
    ports::Profile ini(site.ini);
    // value_or("") makes a missing key read as empty, which fails against "3" just as a wrong
    // value would.
    EXPECT_EQ(ini.read("Misc", "Method").value_or(""), "3") << "Escape saves like SAVE";
    EXPECT_EQ(ini.read("Misc", "Sound").value_or(""), "N");
    EXPECT_EQ(site.cx.text("CMETHOD"), "3");
}

// What the operator types is what is saved: the tax rate's point where it was typed, a port
// setting typed without its commas saved with them.
TEST(VarSetDialogTest, TypedSettingsAreSavedAsThePictureMeansThem) {
    testsupport::qtApp();
    testsupport::SiteContext site(true);
    struct Case {
        const char* label;
        const char* keys;
        const char* section;
        const char* key;
        const char* saved;
    };
    const Case cases[] = {
        {"TAXRATE", "7.00", "Misc", "Tax Rate", "7.00"},
        {"TAXRATE", "7.5", "Misc", "Tax Rate", "7.5"},
        {"TAXRATE", "9.25", "Misc", "Tax Rate", "9.25"},
        {"Port#&1", "09600E71002005005", "Comm", "Port#1", "09600,E,7,1,002,005,005"},
        {"Port#&2", "19200n81", "Comm", "Port#2", "19200,N,8,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " typed '" + c.keys + "'");
        // Each case opens the dialog anew, so the callback is hooked in again for every pass.
        testsupport::onNextDialog([&](QWidget* d) {
            auto* w = qobject_cast<shell::VarSetDialog*>(d);
            ASSERT_NE(w, nullptr);
            ui::PictureLineEdit* field = w->field(c.label);
            ASSERT_NE(field, nullptr);
            // Shows the tab whose page holds the field, so the field can take the focus.
            w->tabs()->setCurrentWidget(field->parentWidget());
            field->setFocus();
            QApplication::processEvents();
            field->selectAll();
            QTest::keyClicks(field, c.keys);
            QTest::keyClick(field, Qt::Key_Tab);
            QApplication::processEvents();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        shell::VARSET(site.cx, nullptr);
        // A new Profile per case reads the file as this save left it; "(absent)" tells a missing
        // key from an empty one.
        EXPECT_EQ(ports::Profile(site.ini).read(c.section, c.key).value_or("(absent)"), c.saved);
    }
    // 9.25 is the last TAXRATE case; the port cases after it leave CTAXRATE as it was.
    EXPECT_EQ(site.cx.text("CTAXRATE"), "9.25") << "in force at once";
}

}  // namespace
