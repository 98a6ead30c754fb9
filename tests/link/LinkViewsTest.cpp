// The two dialogs of the site link on Qt's offscreen platform, over their sessions on a
// memory line with a scripted peer and a hand-set clock: the hosting dialog follows the
// host's status through a call and closes on CANCEL only after the tick; the pull dialog
// refuses an incomplete form, and OK runs the call inside the wait window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "LinkData.h"
#include "QtTestApp.h"
#include "ScriptedPeers.h"
#include "SiteUsers.h"
#include "core/Rights.h"
#include "link/HostingDialog.h"
#include "link/RemoteDialog.h"
#include "link/RequestLine.h"
#include "store/Table.h"
#include "ui/PictureLineEdit.h"

using namespace datalink;
using namespace linktest;
using xbase::Value;

namespace {

// "?" for a missing label makes a wrong object name show up in the failure message.
QString labelText(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QString("?");
}

// Only a visible top-level window counts, so a closed wait window yields null.
QWidget* waitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "WAITWINDOW" && w->isVisible()) return w;
    return nullptr;
}

struct HostingViewTest : ScriptedLink<ScriptedCaller, HostSession> {
    void SetUp() override {
        testsupport::qtApp();
        testsupport::addUser(site.folder(), {"ADMIN", "SECRET", core::allRights()});
        withTable(site.cx, 9, [&](store::Table& t) {
            addRow(t, codeRow(9, "DAILY"));
            addRow(t, codeRow(9, "MONTHLY"));
        });
        // Each position of the selection field is a record type, and a 1 in the ninth asks for the
        // type-9 table only.
        peer.request = buildRequestLine(Request{"ADMIN", "SECRET", march1, march1, "        1"});
    }
};

TEST_F(HostingViewTest, FollowsTheCallAndCancelWaitsForTheTick) {
    ASSERT_TRUE(session.start());
    HostingDialog dialog(session);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "  MODEM DATA HOSTING");
    EXPECT_EQ(labelText(&dialog, "STATUS"), "WAITING FOR CLIENT...");
    dialog.poll();
    // A poll before the clock has moved must only have initialised the line.
    EXPECT_EQ(line.written, "ATS0=0\r") << "no tick before the timer's 2 seconds";

    // What the dialog shows as each record goes out; CANCEL pressed in the middle.
    std::vector<QString> shown;
    // Keeps the line's original writer so that every write still reaches the scripted peer after
    // it has been inspected.
    auto send = line.onWrite;
    line.onWrite = [&](std::string_view bytes, ports::MemoryLine& l) {
        // CANCEL is pressed as each record goes out. The test expects the dialog to stay open
        // until the tick ends.
        if (recordType(bytes) > 0) {
            shown.push_back(labelText(&dialog, "STATUS"));
            dialog.CANCEL();
            EXPECT_TRUE(dialog.isVisible()) << "CANCEL waits for the end of the tick";
        }
        send(bytes, l);
    };
    peer.ring();
    // Advancing by one timer period makes the next poll run a tick, and the whole call is served
    // inside it.
    site.clock.advanceMs(HostSession::kTimerMs);
    dialog.poll();
    // Two records, because type 9 holds DAILY and MONTHLY.
    EXPECT_EQ(shown, (std::vector<QString>{"TRANSFER ADMIN: 9-1", "TRANSFER ADMIN: 9-2"}));
    EXPECT_EQ(peer.records.size(), 2u) << "the whole call was served";
    EXPECT_EQ(labelText(&dialog, "STATUS"), "WAITING FOR CLIENT !");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    session.stop();
    EXPECT_FALSE(line.isOpen());
}

// A call that could not send a value whole: the status moves on to waiting, and what the
// call could not send stays in view under it until the next call.
TEST_F(HostingViewTest, ValuesNotSentWholeStayInViewUntilTheNextCall) {
    withTable(site.cx, 1, [&](store::Table& t) {
        Row w = weighing(march1, 1);
        for (auto& [name, v] : w)
            if (name == "PRICE") v = Value::number(9999999.9999, 12, 4);
        addRow(t, w);
    });
    ASSERT_TRUE(session.start());
    HostingDialog dialog(session);
    dialog.show();
    auto* values = dialog.findChild<QLabel*>("VALUES");
    ASSERT_NE(values, nullptr);
    EXPECT_FALSE(values->isVisible());
    auto call = [&](const std::string& selection) {
        peer.request = buildRequestLine(Request{"ADMIN", "SECRET", march1, march1, selection});
        peer.ring();
        site.clock.advanceMs(HostSession::kTimerMs);
        dialog.poll();
    };
    // The selection "1" asks for weighings only.
    call("1");
    EXPECT_EQ(labelText(&dialog, "STATUS"), "WAITING FOR CLIENT !");
    EXPECT_TRUE(values->isVisible());
    EXPECT_EQ(values->text(), "VALUES NOT SENT IN FULL: 1 (0 ROUNDED, 1 AS 0)");
    site.clock.advanceMs(HostSession::kTimerMs);
    dialog.poll();  // a tick without a call
    EXPECT_TRUE(values->isVisible());
    // A new call that asks for the type-9 table only clears the values line.
    call("        1");
    EXPECT_FALSE(values->isVisible());
    session.stop();
}

struct RemoteViewTest : ScriptedLink<ScriptedHost, PullSession> {
    std::unique_ptr<RemoteDialog> dialog;
    void SetUp() override {
        testsupport::qtApp();
        // Setting the site's day to march1 is why both dates open as 01/03/2022.
        site.clock.t.jdn = march1;
        site.cx.setText("CTABLE", "Group");
        testsupport::SiteContext other(true);
        withTable(other.cx, 9, [&](store::Table& t) {
            addRow(t, codeRow(9, "DAILY"));
            addRow(t, codeRow(9, "MONTHLY"));
        });
        // The scripted host answers with the other site's type-9 lines.
        for (const auto& [key, l] : linesOf(other.cx, 9)) peer.lines.push_back(l);
        dialog = std::make_unique<RemoteDialog>(site.cx, session);
        dialog->show();
    }
    ui::PictureLineEdit* field(const char* name) { return dialog->findChild<ui::PictureLineEdit*>(name); }
    QCheckBox* box(int n) { return dialog->findChild<QCheckBox*>(QString("BOX%1").arg(n)); }
    // An empty string when no message has been shown yet.
    std::string lastMessage() const { return site.ui.shown.empty() ? "" : site.ui.shown.back().text; }
};

TEST_F(RemoteViewTest, TheFormAsItOpens) {
    EXPECT_EQ(dialog->windowTitle(), "  MODEM DATA REMOTE");
    EXPECT_EQ(field("START")->text(), "01/03/2022");
    EXPECT_EQ(field("STOP")->text(), "01/03/2022");
    EXPECT_EQ(field("PASSWORD")->echoMode(), QLineEdit::Password);
    const char* captions[] = {"  WEIGHING DATA", "  AUDIT TRAIL", "  COMPANY TABLE", "  PRODUCT TABLE", "  TYPE TABLE",
                              "  TRUCK TABLE",   "  GROUP TABLE", "  USER TABLE",    "  REPORT TABLE"};
    for (int n = 1; n <= 9; ++n) {
        ASSERT_NE(box(n), nullptr);
        EXPECT_EQ(box(n)->text(), captions[n - 1]);
        EXPECT_EQ(box(n)->isChecked(), n != 8) << captions[n - 1] << ": only the users are left out";
    }
}

// USER TABLE ticked: before anything is dialled the operator is asked whether this site's
// users are to be replaced; No (the default) leaves them and the dialog as they are, Yes
// pulls them.
TEST_F(RemoteViewTest, UserTableIsPulledOnlyAfterYes) {
    testsupport::addUser(site.folder(), {"ADMIN", "LOCAL1", core::allRights(), "OUR ADMIN"});
    const auto users = linesOf(site.cx, 8);
    testsupport::SiteContext other(true);
    testsupport::addUser(other.folder(), {"ADMIN", "THEIRS", std::string(14, ' '), "THEIR ADMIN"});
    testsupport::addUser(other.folder(), {"CLERK", "CLERK1", core::allRights()});
    peer.lines.clear();
    for (const auto& [key, l] : linesOf(other.cx, 8)) peer.lines.push_back(l);
    QTest::keyClicks(field("USER"), "admin");
    QTest::keyClicks(field("PASSWORD"), "secret");
    // Only USER TABLE is ticked.
    for (int n = 1; n <= 9; ++n) box(n)->setChecked(n == 8);

    // No answer is queued, so the yes/no question takes its default, No.
    dialog->OK();  // answered No
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown.back().kind, "yesno");
    EXPECT_EQ(site.ui.shown.back().title, "  MODEM DATA REMOTE");
    EXPECT_EQ(lastMessage(), "REPLACE THE USERS, PASSWORDS AND RIGHTS OF THIS SITE BY THOSE OF THE HOST ?");
    EXPECT_EQ(dialog->outcome(), PullStart::UsersKept);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(line.opens, 0) << "nothing was dialled";
    EXPECT_EQ(linesOf(site.cx, 8), users);

    // Queues Yes for the next question.
    site.ui.answers.push_back(true);
    dialog->OK();
    EXPECT_EQ(lastMessage(), "RECEIVE:<< COMPLETED >>");
    // The 1 sits in the eighth place of the selection, which is the user table.
    EXPECT_EQ(peer.request.substr(32, 9), "       1 ");
    EXPECT_EQ(linesOf(site.cx, 8), linesOf(other.cx, 8));
}

TEST_F(RemoteViewTest, RefusalsKeepTheDialogAndOkPullsInTheWaitWindow) {
    // Empty user and password fields are refused before any other check.
    dialog->OK();
    EXPECT_EQ(lastMessage(), "INCOMPLETED ENTRY !");
    QTest::keyClicks(field("USER"), "admin");
    QTest::keyClicks(field("PASSWORD"), "secret");
    // With no table ticked, the form is refused with a pulling error.
    for (int n = 1; n <= 9; ++n) box(n)->setChecked(false);
    dialog->OK();
    EXPECT_EQ(lastMessage(), "PULLING ERROR !");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(line.opens, 0) << "nothing was dialled";

    box(9)->setChecked(true);
    QString seen;
    auto reply = line.onWrite;
    line.onWrite = [&](std::string_view bytes, ports::MemoryLine& l) {
        // Reads the wait window's text at the moment the peer's OK goes out, while the call is
        // still running.
        if (bytes == "OK\r\n" && waitWindow()) seen = labelText(waitWindow(), "MESSAGE");
        reply(bytes, l);
    };
    dialog->OK();
    EXPECT_EQ(peer.request, "ADMIN SECRET01/03/202201/03/2022        1\r\n");
    EXPECT_EQ(seen, "READING  FILE  9-2");
    EXPECT_EQ(lastMessage(), "RECEIVE:<< COMPLETED >>");
    EXPECT_EQ(waitWindow(), nullptr) << "the wait window closes with the call";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(linesOf(site.cx, 9).size(), 2u);
}

}  // namespace
