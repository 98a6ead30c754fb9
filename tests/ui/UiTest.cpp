#include <gtest/gtest.h>

#include <QString>

#include "ui/Colours.h"
#include "ui/ProcessLauncher.h"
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
        auto plan = ProcessLauncher::plan(c.command, [&](const QString& name) {
            return c.installed.contains(name) ? "/usr/bin/" + name : QString();
        });
        EXPECT_EQ(plan.program, c.program) << c.command;
        EXPECT_EQ(plan.arguments, c.args) << c.command;
    }
}

TEST(ScreenFont, LogicalHeights) {
    EXPECT_EQ(ui::characterPixels(-16), 16);
    EXPECT_EQ(ui::characterPixels(12), 10);
    EXPECT_EQ(ui::characterPixels(0), 0);
}

TEST(Colours, SystemColourValues) {
    EXPECT_EQ(ui::colourOf(ui::SELCOLOR(true)), QColor(255, 0, 0));
    EXPECT_EQ(ui::colourOf(ui::SELCOLOR(false)), QColor(0, 0, 0));
    EXPECT_EQ(ui::colourOf(16777215), QColor(255, 255, 255));
    EXPECT_EQ(ui::colourOf(150), QColor(150, 0, 0));  // the main title's dark red
    EXPECT_EQ(ui::colourOf(0x336699), QColor(0x99, 0x66, 0x33));
}

TEST(Text, Cp874MeetsTheScreenHere) {
    std::string thai = xbase::utf8ToCp874("ทดสอบ ABC");
    QString q = ui::qtext(thai);
    EXPECT_EQ(q, QString::fromUtf8("ทดสอบ ABC"));
    EXPECT_EQ(ui::cp874(q), thai);
}

}  // namespace
