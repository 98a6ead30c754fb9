// The screens of the shell on Qt's offscreen platform: what they show and how their
// controls reach the logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "QtTestApp.h"
#include "SiteUsers.h"
#include "TestContext.h"
#include "core/NewSite.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "shell/ErrorDialogView.h"
#include "shell/ExitDialog.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/ShellApplication.h"
#include "shell/SiteArtwork.h"
#include "shell/UserDialogs.h"
#include "store/TableHelpers.h"
#include "ui/ButtonBar.h"
#include "ui/UpperCaseEdit.h"
#include "xbase/Cp874.h"

namespace {

using testsupport::onNextDialog;

// The program's own application object (its event handler reaches the error handler),
// made before any other.
shell::ShellApplication& app() {
    // Static because QApplication keeps references to argc and argv, which must stay valid for as
    // long as the application exists.
    static int argc = 1;
    static char arg0[] = "views_test";
    static char* argv[] = {arg0, nullptr};
    // The lambda runs once, at the first call. The offscreen platform has to be chosen before the
    // application object is built, and that object is never deleted, so it lasts until the process
    // ends.
    static shell::ShellApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new shell::ShellApplication(argc, argv);
    }();
    return *a;
}

class ViewsTest : public ::testing::Test {
protected:
    // Ensures the application object exists before any widget is made.
    void SetUp() override { app(); }
    testsupport::TempDir tmp{"ts-views"};
    // A demo site read as at start-up.
    std::unique_ptr<testsupport::TestContext> site() {
        // Builds a demo site from the source tree's site folder, draws its pictures with
        // drawSitePictures, then reads the written TRUCK.INI into a fresh context.
        core::NewSiteOptions o;
        o.dir = tmp.file("site");
        o.demo = true;
        o.siteSource = std::string(TS_SOURCE_DIR) + "/site";
        auto r = core::createSite(o, shell::drawSitePictures);
        auto t = std::make_unique<testsupport::TestContext>();
        core::readConfiguration(t->cx, r.iniPath, nullptr);
        return t;
    }
};

TEST_F(ViewsTest, LogInTurnsLettersToUpperCaseAndClosesOnSuccess) {
    auto t = site();
    core::LoginSession session(t->cx);
    shell::LoginDialog d(t->cx, session);
    EXPECT_EQ(d.windowTitle(), "  APPLICATION LOGIN");
    EXPECT_EQ(d.size(), QSize(370, 330));
    d.show();
    // Showing the dialog plays exactly one sound.
    EXPECT_EQ(t->sound.played.size(), 1u);  // sound 1
    QTest::keyClicks(d.userField(), "admin");
    EXPECT_EQ(d.userField()->text(), "ADMIN");
    QTest::keyClicks(d.passwordField(), "wrongpw");
    // Typing "wrongpw" gives "WRONGP": the letters are made upper case and the seventh one is
    // dropped.
    EXPECT_EQ(d.passwordField()->text(), "WRONGP");  // six characters
    EXPECT_EQ(d.passwordField()->echoMode(), QLineEdit::Password);
    d.findChild<QPushButton*>("ok")->click();
    // A wrong password leaves the dialog unaccepted and shows the message checked next.
    EXPECT_FALSE(d.result() == QDialog::Accepted);
    EXPECT_EQ(t->ui.lastText(), "INCORRECT USER AND PASSWORD !");
    // Cleared first: the field is already full at six characters, so anything typed after it would
    // be dropped.
    d.passwordField()->clear();
    QTest::keyClicks(d.passwordField(), "admin");
    d.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(session.finish());
    // The user name is stored padded to six characters: "ADMIN ".
    EXPECT_EQ(t->cx.text("CUSER"), "ADMIN ");
}

TEST_F(ViewsTest, EscapeCancelsTheLogIn) {
    auto t = site();
    // Escape on the login dialog makes PASSENTRY return false, and CUSER stays empty.
    onNextDialog([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(shell::PASSENTRY(t->cx));
    EXPECT_EQ(t->cx.text("CUSER"), "");
}

TEST_F(ViewsTest, MainWindowShowsMenuButtonsAndPicture) {
    auto t = site();
    // An empty CTRUSTEE grants no rights, so the button and the picture region clicked below are
    // refused.
    t->cx.setText("CTRUSTEE", "");
    shell::MainSession session(t->cx);
    shell::MainWindow w(t->cx, session);
    EXPECT_EQ(w.windowTitle(), "  TRUCK SCALE SOFTWARE : DEMO WEIGHBRIDGE CO., LTD.");
    QStringList tops;
    for (QAction* a : w.menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"WEIGHING", "REPORT", "CODE TABLE", "FILE MANAGEMENT", "SYSTEM SETTING", "EXIT"}));
    // Index 2 is "CODE TABLE" in the list checked above.
    QMenu* codes = w.menuBar()->actions()[2]->menu();
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->actions()[4]->text(), "GROUP TABLE");
    EXPECT_EQ(codes->actions()[4]->statusTip(), "GROUP CODE TABLE");

    QList<QToolButton*> buttons;  // the bar's own overflow button has no message
    for (auto* b : w.buttonBar()->findChildren<QToolButton*>())
        if (!b->statusTip().isEmpty()) buttons << b;
    ASSERT_EQ(buttons.size(), 10);
    EXPECT_EQ(buttons[0]->toolTip(), "WEIGHING");
    EXPECT_EQ(buttons[0]->statusTip(), "WEIGHING PROCESS");
    EXPECT_EQ(buttons[0]->size(), QSize(34, 34));
    EXPECT_FALSE(buttons[0]->icon().isNull());  // the site's picture
    EXPECT_FALSE(w.picture()->pixmap().isNull());
    EXPECT_EQ(w.titleBox()->text(), "TRUCK SCALE SOFTWARE : DEMO WEIGHBRIDGE CO., LTD.");

    w.placeForScreen(1280, 800);
    // For a 1280 by 800 screen the picture is placed at (340, 133), with the title box 40 pixels
    // above it at (340, 93).
    EXPECT_EQ(w.picture()->pos(), QPoint(340, 133));
    EXPECT_EQ(w.titleBox()->pos(), QPoint(340, 93));

    // A refused button and a refused picture region.
    buttons[0]->click();
    EXPECT_EQ(t->ui.lastText(), "YOU HAVE NO AUTHORITY !");
    QTest::mouseClick(w.picture(), Qt::LeftButton, {}, QPoint(280, 260));
    EXPECT_EQ(t->ui.lastText(), "YOU HAVE NO AUTHORITY");
    std::size_t shown = t->ui.shown.size();
    QTest::mouseClick(w.picture(), Qt::LeftButton, {}, QPoint(281, 260));
    EXPECT_EQ(t->ui.shown.size(), shown);
    // The calculator needs no right.
    buttons[6]->click();
    EXPECT_EQ(t->launcher.launched, std::vector<std::string>{"Calc"});
}

// The text editors reach TRUCK.INI (the audit switch) and the ticket scripts: a clerk
// who may weigh opens neither the button bar's nor the menu's; the settings editor's right
// opens both.
TEST_F(ViewsTest, TheTextEditorsNeedTheSettingsEditorsRight) {
    auto t = site();
    shell::MainSession session(t->cx);
    int opened = 0;
    // The TextEdit command is replaced by a counter, so each opening can be counted without
    // starting an editor.
    session.install(shell::Command::TextEdit, [&](core::Context&) { ++opened; });
    shell::MainWindow w(t->cx, session);
    QToolButton* editorButton = nullptr;
    for (auto* b : w.buttonBar()->findChildren<QToolButton*>())
        if (b->toolTip() == "TextEdit") editorButton = b;
    ASSERT_NE(editorButton, nullptr);
    QAction* editorItem = nullptr;
    // Menu index 4 is "SYSTEM SETTING" in the list the previous test checks.
    for (QAction* a : w.menuBar()->actions()[4]->menu()->actions())
        if (a->text() == "TEXT EDITOR") editorItem = a;
    ASSERT_NE(editorItem, nullptr);

    // With right 1 alone, both ways of opening are tried; each shows the refusal exactly once.
    t->cx.setText("CTRUSTEE", testsupport::rightsWith({1}));
    for (auto open :
         std::vector<std::function<void()>>{[&] { editorButton->click(); }, [&] { editorItem->trigger(); }}) {
        t->ui.shown.clear();
        open();
        ASSERT_EQ(t->ui.shown.size(), 1u);
        EXPECT_EQ(t->ui.lastText(), "YOU HAVE NO AUTHORITY !");
    }
    // Neither way ran the command or launched anything.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(t->launcher.launched.empty());

    // Adding right 10 to right 1 lets the button open the editor without a message.
    t->cx.setText("CTRUSTEE", testsupport::rightsWith({1, 10}));
    t->ui.shown.clear();
    editorButton->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(t->ui.shown.empty()) << t->ui.lastText();
}

TEST_F(ViewsTest, ClosingTheWindowAsksFirst) {
    auto t = site();
    shell::MainSession session(t->cx);
    shell::MainWindow w(t->cx, session);
    w.show();
    onNextDialog([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "  EXIT FROM APPLICATION");
        EXPECT_EQ(d->size(), QSize(270, 230));
        // Cancel keeps the window open: close() returns false and the window is still visible.
        d->findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    onNextDialog([](QWidget* d) { d->findChild<QPushButton*>("ok")->click(); });
    EXPECT_TRUE(w.close());
    // Sound 2 when shown; 8 for each question; 9 to its end on OK.
    std::vector<std::string> tail(t->sound.played.end() - 4, t->sound.played.end());
    EXPECT_NE(tail[0].find("TSound02.wav async"), std::string::npos);
    EXPECT_NE(tail[1].find("TSound08.wav async"), std::string::npos);
    EXPECT_NE(tail[2].find("TSound08.wav async"), std::string::npos);
    EXPECT_NE(tail[3].find("TSound09.wav sync"), std::string::npos);
}

TEST_F(ViewsTest, RightsDialogSavesOnEscape) {
    auto t = site();
    store::HelperContext hc = t->cx.helpers();
    // Opens Userlist and goes to its first record, which gives RightsEdit a current user record.
    ASSERT_TRUE(store::OPEN(hc, t->cx.text("CDRV1"), "Userlist", "code", false, "Userlist", "Userlist"));
    t->cx.areas().current().goTop();
    t->cx.setText("CUSER", "ADMIN ");
    core::RightsEdit session(t->cx);
    shell::RightsDialog d(session);
    EXPECT_EQ(d.windowTitle().toStdString(), "  รหัสผู้ใช้ : ADMIN ");
    EXPECT_EQ(d.box(1)->text(), "WEIGHING PROCESS");
    // Boxes 8 and 9 share a column to the right of box 7's.
    EXPECT_EQ(d.box(8)->x(), d.box(9)->x());
    EXPECT_GT(d.box(8)->x(), d.box(7)->x());
    d.show();
    d.box(3)->setChecked(false);
    // Escape saves: box 3, unchecked, removes right 3, while right 4 is kept.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(core::hasRight(t->cx.text("CTRUSTEE"), 3));
    EXPECT_TRUE(core::hasRight(t->cx.text("CTRUSTEE"), 4));
}

TEST_F(ViewsTest, ErrorDialogButtonsFollowTheError) {
    int opened = 0;
    shell::ErrorDialogView d("  ERROR", "Error BASE/1081  Argument error: +", {"   Called from: a => B(1)"}, false,
                             true, [&] { ++opened; });
    EXPECT_EQ(d.findChild<QLabel*>("message")->text(), "Error BASE/1081  Argument error: +");
    EXPECT_EQ(d.findChild<QListWidget*>("stack")->count(), 1);
    EXPECT_EQ(d.findChild<QPushButton*>("retry"), nullptr);
    ASSERT_NE(d.findChild<QPushButton*>("default"), nullptr);
    d.show();
    d.findChild<QPushButton*>("seelog")->click();
    EXPECT_EQ(opened, 1);
    // Seeing the log leaves the dialog open.
    EXPECT_TRUE(d.isVisible());
    d.findChild<QPushButton*>("default")->click();
    EXPECT_EQ(d.choice(), core::ErrorChoice::Default);
}

// Throws on the first User event only; the second delivery is accepted and returns true.
class Thrower : public QObject {
public:
    int calls = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            if (++calls == 1) throw xbase::Error(xbase::EG_ARG, "BASE", 1081, "Argument error", "+");
            return true;
        }
        return QObject::event(e);
    }
};

// Answers every error with the choice it was given, without showing anything.
class AnswerDialog : public core::ErrorDialog {
public:
    core::ErrorChoice answer;
    explicit AnswerDialog(core::ErrorChoice a) : answer(a) {}
    core::ErrorChoice ask(const std::string&, const std::vector<std::string>&, bool, bool,
                          const std::function<void()>&) override {
        return answer;
    }
};

TEST_F(ViewsTest, AnErrorInAnEventReachesTheHandler) {
    testsupport::TestContext t;
    AnswerDialog retry(core::ErrorChoice::Retry);
    core::ErrorHandler h(t.cx, retry);
    h.logPath = tmp.file("Error.log");
    h.eventLoopRunning = true;
    // The application's event handler passes exceptions to this handler; it is cleared at the end
    // so later tests never reach h after it is destroyed.
    app().handler = &h;
    Thrower obj;
    QEvent ev(QEvent::User);
    // The Retry answer makes the same event be delivered again, so the handler is called twice.
    EXPECT_TRUE(QApplication::sendEvent(&obj, &ev));  // retried, then delivered
    EXPECT_EQ(obj.calls, 2);
    app().handler = nullptr;
}

// Each site picture is drawn at its listed size. Sampling every second pixel must find more than
// three colours, otherwise the picture counts as blank.
TEST(SiteArtwork, EveryPictureIsDrawnAtItsSize) {
    app();
    for (const auto& p : shell::sitePictures()) {
        QImage img = shell::drawSitePicture(p.file);
        EXPECT_EQ(img.size(), QSize(p.width, p.height)) << p.file;
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << p.file << " looks blank";
    }
    // The main picture draws something in both of its regions.
    QImage main = shell::drawSitePicture("MAIN.BMP");
    auto busy = [&](QRect r) {
        QSet<QRgb> c;
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3) c.insert(main.pixel(x, y));
        return c.size();
    };
    // This rectangle covers x 130 to 280 and y 130 to 260; sampling every third pixel there must
    // find more than ten colours.
    EXPECT_GT(busy(QRect(130, 130, 151, 131)), 10);
    EXPECT_GT(busy(QRect(460, 310, 111, 71)), 10);
}

}  // namespace
