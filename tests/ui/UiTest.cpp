/*
 * Checks small screen helpers without a real desk. Command lines are mapped to a program through
 * an injected lookup of installed names, and when nothing is found a message says what to install.
 * Font heights, numeric colours and code page 874 text are converted for the screen, and a message
 * box is measured as it opens.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include "QtTestApp.h"

#include "ui/Colours.h"
#include "ui/ProcessLauncher.h"
#include "ui/QtUi.h"
#include "ui/ScreenFont.h"
#include "ui/Text.h"
#include "xbase/Cp874.h"

namespace {

using ui::ProcessLauncher;

TEST(ProcessLauncher, CommandsMapToTheFirstInstalledProgram) {
    struct Case {
        const char* command;
        QStringList installed;
        QString program;
        QStringList args;
    };
    // The command is matched without case or ".exe"; galculator wins over xcalc, so the preference
    // order is the launcher's, not the list's; words after the command become arguments.
    const Case cases[] = {
        {"Calc", {"xcalc", "galculator"}, "/usr/bin/galculator", {}},
        {"calc", {"gnome-calculator", "xcalc"}, "/usr/bin/gnome-calculator", {}},
        {"Calc", {}, "", {}},
        {"notepad", {"gedit", "mousepad"}, "/usr/bin/mousepad", {}},
        {"notepad error.log", {"xdg-open"}, "/usr/bin/xdg-open", {"error.log"}},
        {"notepad", {"xdg-open"}, "", {}},  // nothing to open without a file
        {"Notepad.exe Error.log", {"featherpad"}, "/usr/bin/featherpad", {"Error.log"}},
    };
    for (const auto& c : cases) {
        // The lookup answers "/usr/bin/" plus the name when installed, and an empty string
        // otherwise.
        auto plan = ProcessLauncher::plan(c.command, [&](const QString& name) {
            return c.installed.contains(name) ? "/usr/bin/" + name : QString();
        });
        EXPECT_EQ(plan.program, c.program) << c.command;
        EXPECT_EQ(plan.arguments, c.args) << c.command;
    }
}

TEST(ProcessLauncher, NothingInstalledSaysWhatToInstall) {
    const std::pair<const char*, const char*> cases[] = {
        {"Calc", "NO CALCULATOR IS INSTALLED (apt-get install gnome-calculator) !"},
        {"notepad error.log", "NO TEXT EDITOR IS INSTALLED (apt-get install mousepad) !"},
        {"viewer", "NO PROGRAM FOR \"viewer\" IS INSTALLED !"},
    };
    for (auto [command, text] : cases) EXPECT_EQ(ProcessLauncher::missingText(command), text) << command;
    // A desk with only one of the less common calculators still has one.
    auto plan = ProcessLauncher::plan(
        "Calc", [](const QString& name) { return name == "mate-calc" ? QString("/usr/bin/mate-calc") : QString(); });
    EXPECT_EQ(plan.program, "/usr/bin/mate-calc");
}

TEST(ScreenFont, LogicalHeights) {
    // A negative height gives its size (-16 to 16); a positive 12 gives 10; 0 stays 0.
    EXPECT_EQ(ui::characterPixels(-16), 16);
    EXPECT_EQ(ui::characterPixels(12), 10);
    EXPECT_EQ(ui::characterPixels(0), 0);
}

TEST(Colours, SystemColourValues) {
    EXPECT_EQ(ui::colourOf(ui::SELCOLOR(true)), QColor(255, 0, 0));
    EXPECT_EQ(ui::colourOf(ui::SELCOLOR(false)), QColor(0, 0, 0));
    EXPECT_EQ(ui::colourOf(16777215), QColor(255, 255, 255));
    EXPECT_EQ(ui::colourOf(150), QColor(150, 0, 0));  // the main title's dark red
    // 0x336699 gives red 0x99 and blue 0x33, so the lowest byte is red; 150 alone is a red of 150.
    EXPECT_EQ(ui::colourOf(0x336699), QColor(0x99, 0x66, 0x33));
}

TEST(Text, Cp874MeetsTheScreenHere) {
    std::string thai = xbase::utf8ToCp874("ทดสอบ ABC");
    // Text converted to code page 874 reads back as the same Unicode, and cp874() turns it back
    // into the same bytes.
    QString q = ui::qtext(thai);
    EXPECT_EQ(q, QString::fromUtf8("ทดสอบ ABC"));
    EXPECT_EQ(ui::cp874(q), thai);
}

}  // namespace

// A message box is at least as wide as its whole title, even for a two-letter message.
TEST(QtUi, MessageBoxesShowTheirWholeTitle) {
    testsupport::qtApp();
    ui::QtUi screen;
    const QString title = "  THIS WEIGHING HAS BEEN CHANGED BY ANOTHER STATION";
    for (bool question : {false, true}) {
        int width = 0, needed = 0;
        // Runs on the next dialog: measures the title in the box's bold font, records the box's
        // width and closes it so the blocking call returns.
        testsupport::onNextDialog([&](QWidget* box) {
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(title);
            width = box->width();
            box->close();
        });
        if (question)
            screen.yesNo(title.toStdString(), "OK ?");
        else
            screen.message(title.toStdString(), "OK", ports::MsgKind::Info);
        EXPECT_GT(needed, 0);
        // The box must be at least its whole bold title plus 100 pixels wide.
        EXPECT_GE(width, needed + 100) << (question ? "question" : "message");
    }
}
