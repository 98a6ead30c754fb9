/*
 * Tests the main window's command layer. MainSession::run and click read the rights held in the
 * context's "CTRUSTEE" text at each call. They then run a handler installed for the command,
 * launch a program, or report refusal or a missing screen. Clicks on the main picture map to
 * commands through MAPSEL's inclusive rectangles. The tests also check the menu and button-bar
 * tables (captions, messages and, through rightOf, the right each command needs), the layout
 * figures, and the sounds played around exit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "SiteUsers.h"
#include "TestContext.h"
#include "core/Rights.h"
#include "shell/MainMenu.h"
#include "shell/MainSession.h"

namespace {

using shell::Command;
using Outcome = shell::MainSession::Outcome;

// Assumes Command's values run without gaps from 0 to Exit; a command placed after Exit would be
// skipped here.
std::vector<Command> allCommands() {
    std::vector<Command> all;
    for (int c = 0; c <= static_cast<int>(Command::Exit); ++c) all.push_back(static_cast<Command>(c));
    return all;
}

using testsupport::rightsWith;

class MainSessionTest : public ::testing::Test {
protected:
    // The test context records UI messages and launched programs. The session works on its
    // context, and rights() overwrites CTRUSTEE there.
    testsupport::TestContext t;
    shell::MainSession session{t.cx};
    void rights(const std::string& r) { t.cx.setText("CTRUSTEE", r); }
};

// With no rights every guarded command is refused with exactly one info message. Only Calculator,
// Exit and Printer behave otherwise.
TEST_F(MainSessionTest, EmptyRightsLeaveOnlyTheUnguardedCommands) {
    rights("");
    for (Command c : allCommands()) {
        t.ui.shown.clear();
        t.launcher.launched.clear();
        Outcome o = session.run(c);
        switch (c) {
            case Command::Calculator:
                EXPECT_EQ(o, Outcome::Ran);
                EXPECT_EQ(t.launcher.launched, std::vector<std::string>{"Calc"});
                break;
            case Command::Exit: EXPECT_EQ(o, Outcome::Close); break;
            case Command::Printer:
                // Needs no right; its screen is not part of this build.
                EXPECT_EQ(o, Outcome::NotInstalled);
                EXPECT_EQ(t.ui.lastText(), "THIS FUNCTION IS NOT INSTALLED !");
                break;
            default:
                EXPECT_EQ(o, Outcome::Refused) << shell::commandName(c);
                ASSERT_EQ(t.ui.shown.size(), 1u);
                EXPECT_EQ(t.ui.shown[0].kind, "info");
                EXPECT_EQ(t.ui.shown[0].text, "YOU HAVE NO AUTHORITY !");
        }
    }
    // The picture's regions answer without the blank and the exclamation mark.
    t.ui.shown.clear();
    // (200, 200) lies in the Weighing region of the picture, so the click is refused.
    EXPECT_EQ(session.click(200, 200), Outcome::Refused);
    EXPECT_EQ(t.ui.lastText(), "YOU HAVE NO AUTHORITY");
}

TEST_F(MainSessionTest, TheMenusTextEditorIsTheProgramsOwn) {
    rights(rightsWith({10}));  // the settings editor's right guards every text editor
    int opened = 0;
    // A handler installed under TextEdit is the one the TextEditor menu command runs, and no
    // outside program is launched.
    session.install(Command::TextEdit, [&](core::Context&) { ++opened; });
    EXPECT_EQ(session.run(Command::TextEditor), Outcome::Ran);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(t.launcher.launched.empty()) << "no \"notepad\" looked for";
}

TEST_F(MainSessionTest, RightTwoOnlyOpensTheReportsButNotTheAuditTrail) {
    rights(rightsWith({2}));
    int ran = 0;
    for (Command c : {Command::WeighingReport, Command::InProcessReport, Command::CodeReport})
        session.install(c, [&](core::Context&) { ++ran; });
    session.install(Command::AuditTrail, [&](core::Context&) { ++ran; });
    EXPECT_EQ(session.run(Command::WeighingReport), Outcome::Ran);
    EXPECT_EQ(session.run(Command::InProcessReport), Outcome::Ran);
    EXPECT_EQ(session.run(Command::CodeReport), Outcome::Ran);
    // (340, 500) lies in the WeighingReport region, rows 310–380 and columns 460–570.
    EXPECT_EQ(session.click(340, 500), Outcome::Ran);  // the report region
    EXPECT_EQ(ran, 4);
    // Right 2 alone does not grant the audit trail, which needs right 3, or weighing, which needs
    // right 1.
    EXPECT_EQ(session.run(Command::AuditTrail), Outcome::Refused);
    EXPECT_EQ(session.run(Command::Weighing), Outcome::Refused);
    EXPECT_EQ(ran, 4);
}

TEST_F(MainSessionTest, OnlyChr2Grants) {
    // Right n is the nth character of the rights string, counted from 1. It is granted only when
    // that character is exactly '\x02'. A position of 0, or one past the end, grants nothing.
    EXPECT_TRUE(core::hasRight("\x02", 1));
    EXPECT_FALSE(core::hasRight("\x02", 2));  // beyond the end
    EXPECT_FALSE(core::hasRight("Y", 1));
    EXPECT_FALSE(core::hasRight(" \x02", 1));
    EXPECT_FALSE(core::hasRight("\x02", 0));
    // Converting rights to boxes and back gives the same string, and allRights is 14 granting
    // characters.
    EXPECT_EQ(core::boxesToRights(core::rightsToBoxes(rightsWith({1, 9, 14}))), rightsWith({1, 9, 14}));
    EXPECT_EQ(core::allRights(), std::string(14, '\x02'));
}

TEST_F(MainSessionTest, RightsAreReadAtEachCommand) {
    rights("");
    session.install(Command::Weighing, [](core::Context&) {});
    EXPECT_EQ(session.run(Command::Weighing), Outcome::Refused);
    // The session keeps no copy of the rights, so a change in the context takes effect at the next
    // command.
    rights(rightsWith({1}));  // as the rights editor does for the logged-in user
    EXPECT_EQ(session.run(Command::Weighing), Outcome::Ran);
}

TEST_F(MainSessionTest, GrantedCommandWithoutItsScreenSaysSo) {
    rights(core::allRights());
    // All rights are granted, but no screen is installed for ModemHosting, so the result is
    // NotInstalled with its message.
    EXPECT_EQ(session.run(Command::ModemHosting), Outcome::NotInstalled);
    EXPECT_EQ(t.ui.lastText(), "THIS FUNCTION IS NOT INSTALLED !");
}

TEST(MainPicture, RegionBoundsAreInclusive) {
    struct Case {
        int row, column;
        std::optional<Command> want;
    };
    // Weighing covers rows 130–260 and columns 130–280, and WeighingReport rows 310–380 and
    // columns 460–570, edges included. Each case steps one past an edge.
    const Case cases[] = {
        {130, 130, Command::Weighing},
        {260, 280, Command::Weighing},
        {260, 281, std::nullopt},
        {261, 280, std::nullopt},
        {129, 200, std::nullopt},
        {200, 129, std::nullopt},
        {310, 460, Command::WeighingReport},
        {380, 570, Command::WeighingReport},
        {381, 570, std::nullopt},
        {380, 571, std::nullopt},
        {309, 500, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::MAPSEL(c.row, c.column), c.want) << c.row << "," << c.column;
}

TEST_F(MainSessionTest, PictureClickOutsideDoesNothing) {
    rights("");
    // A click outside every region returns Nothing and shows no message, even with no rights. The
    // corner (260, 280) still counts as inside.
    EXPECT_EQ(session.click(260, 281), Outcome::Nothing);
    EXPECT_TRUE(t.ui.shown.empty());
    rights(core::allRights());
    int ran = 0;
    session.install(Command::Weighing, [&](core::Context&) { ++ran; });
    EXPECT_EQ(session.click(260, 280), Outcome::Ran);
    EXPECT_EQ(ran, 1);
}

TEST(MainMenu, CaptionsMessagesAndTheFifthTable) {
    // The argument names the fifth code table. "Group" gives "GROUP TABLE" as item 4 of CODE
    // TABLE, and "Subcontractor" gives "SUBCONTRACTOR TABLE".
    auto menu = shell::BUILDMENU("Group");
    ASSERT_EQ(menu.size(), 6u);
    std::vector<std::string> tops;
    for (const auto& m : menu) tops.push_back(m.caption);
    EXPECT_EQ(tops, (std::vector<std::string>{"WEIGHING", "REPORT", "CODE TABLE", "FILE MANAGEMENT", "SYSTEM SETTING",
                                              "EXIT"}));
    EXPECT_EQ(menu[0].kind, shell::MenuItem::Kind::Command);
    EXPECT_EQ(menu[5].message, "EXIT FROM APPLICATION");
    const auto& codes = menu[2].items;
    EXPECT_EQ(codes[4].caption, "GROUP TABLE");
    EXPECT_EQ(codes[4].message, "GROUP CODE TABLE");
    EXPECT_EQ(codes[4].command, Command::FifthTable);
    EXPECT_EQ(shell::BUILDMENU("Subcontractor")[2].items[4].caption, "SUBCONTRACTOR TABLE");
    // The FILE MANAGEMENT menu nests the backup and restore sub-menus.
    const auto& files = menu[3].items;
    EXPECT_EQ(files[2].caption, "FILE BACKUP");
    EXPECT_EQ(files[2].message, "FILE BACKUP SECTION");
    ASSERT_EQ(files[2].items.size(), 3u);
    EXPECT_TRUE(files[2].items[1].isSeparator());
    EXPECT_EQ(files[6].message, "MODEM DATA LING HOSTING");
    EXPECT_EQ(menu[4].message, "SYSTEM CONFIGULATION SECTION");
}

TEST(MainMenu, EveryCommandItemTestsItsRight) {
    struct Want {
        const char* caption;
        int right;
    };
    const Want wants[] = {
        {"WEIGHING", 1},       {"WEIGHING REPORT", 2}, {"IN-PROCESS REPORT", 2},
        {"CODE REPORT", 2},    {"AUDIT TRAIL", 3},     {"COMPANY TABLE", 4},
        {"USER TABLE", 4},     {"FILE INDEX", 5},      {"WEIGHING BACKUP", 6},
        {"TABLE RESTORE", 6},  {"FILE DELETE", 6},     {"MODEM HOSTING", 7},
        {"MODEM REMOTE", 8},   {"VARIABLE", 10},       {"PRINTER", 0},
        {"REPORT FONT#1", 13}, {"TICKET FONT#3", 13},  {"TEXT EDITOR", 10},
        {"EXIT", 0},
    };
    std::map<std::string, int> found;
    // std::function lets the lambda call itself for sub-menus. Separators are skipped, and a
    // caption that appears twice keeps its last right.
    std::function<void(const std::vector<shell::MenuItem>&)> walk = [&](const auto& items) {
        for (const auto& m : items) {
            if (m.kind == shell::MenuItem::Kind::SubMenu)
                walk(m.items);
            else if (!m.isSeparator())
                found[m.caption] = shell::rightOf(m.command);
        }
    };
    // A right of 0 means the item needs no right, as PRINTER and EXIT show.
    walk(shell::BUILDMENU("Group"));
    for (const auto& w : wants) {
        ASSERT_TRUE(found.count(w.caption)) << w.caption;
        EXPECT_EQ(found[w.caption], w.right) << w.caption;
    }
}

TEST(ButtonBar, PicturesTooltipsGroupsAndRights) {
    const auto& b = shell::buttonBar();
    ASSERT_EQ(b.size(), 10u);
    std::string groups, rights;
    for (const auto& x : b) {
        groups += x.newGroup ? 'G' : '.';
        rights += std::to_string(shell::rightOf(x.command)) + " ";
    }
    // 'G' marks a button that starts a new group in the bar.
    EXPECT_EQ(groups, "G.G.G.G..G");
    EXPECT_EQ(rights, "1 2 7 8 5 10 0 0 10 0 ") << "the text editor needs the settings editor's right";
    EXPECT_EQ(b[0].picture, "bitmaps\\Process.bmp");
    EXPECT_EQ(b[5].message, "SYSTEM VARIABLE SETTING");
    EXPECT_EQ(b[8].message, "Text Editor");
    EXPECT_EQ(b[8].tooltip, "TextEdit");
}

TEST(MainLayout, CentredOnTheScreen) {
    auto l = shell::mainLayout(1280, 800);
    // For a 1280×800 screen the title sits 40 pixels above the picture, at the same left edge.
    EXPECT_EQ(l.pictureTop, 133);
    EXPECT_EQ(l.pictureLeft, 340);
    EXPECT_EQ(l.titleTop, 93);
    EXPECT_EQ(l.titleLeft, 340);
    EXPECT_EQ(shell::mainWindowTitle("ACME"), "  TRUCK SCALE SOFTWARE : ACME");
}

class ExitTest : public ::testing::Test {
protected:
    testsupport::SiteContext site;
    // Writes three placeholder wave files under the site's sounds folder so that the sound calls
    // find their files.
    void SetUp() override {
        std::filesystem::create_directories(site.folder() + "sounds");
        for (const char* f : {"TSound08.wav", "TSound09.wav", "TSound02.wav"})
            testsupport::TempDir::write(site.folder() + "sounds/" + f, "RIFF");
    }
};

TEST_F(ExitTest, ConfirmedExitPlaysSoundNineToItsEnd) {
    shell::ExitConfirmation e(site.cx);
    e.shown();
    EXPECT_TRUE(e.finish(true));
    // The question's sound plays asynchronously when the dialog is shown. On confirmation the next
    // sound plays synchronously, so it finishes before exit.
    ASSERT_EQ(site.sound.played.size(), 2u);
    EXPECT_NE(site.sound.played[0].find("TSound08.wav async"), std::string::npos);
    EXPECT_NE(site.sound.played[1].find("TSound09.wav sync"), std::string::npos);
}

TEST_F(ExitTest, CancelledExitKeepsEverything) {
    site.cx.setText("CUSER", "ADMIN ");
    shell::ExitConfirmation e(site.cx);
    e.shown();
    EXPECT_FALSE(e.finish(false));
    ASSERT_EQ(site.sound.played.size(), 1u);  // only the question's sound
    // A cancelled exit leaves the user text exactly as it was, trailing blank included.
    EXPECT_EQ(site.cx.text("CUSER"), "ADMIN ");
}

TEST_F(ExitTest, SoundsFollowTheSwitchAndTheFiles) {
    shell::MainSession s(site.cx);
    s.windowShown();
    // Showing the window plays one sound. After CSOUND is set to "N", showing it again plays
    // nothing. Sound 5 has no file here, so TSOUND(5) stays silent too.
    EXPECT_EQ(site.sound.played.size(), 1u);
    site.cx.setText("CSOUND", "N");
    s.windowShown();
    EXPECT_EQ(site.sound.played.size(), 1u);
    site.cx.setText("CSOUND", "Y");
    site.cx.TSOUND(5);  // no such file: silent
    EXPECT_EQ(site.sound.played.size(), 1u);
}

}  // namespace
