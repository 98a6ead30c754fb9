#pragma once
// The main window's menu bar (BUILDMENU), button bar and picture regions (MAPSEL) as
// data: captions, message-bar texts, tooltips, pictures, groups and commands. The Qt
// view builds its widgets from these; tests read them directly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Commands.h"

namespace shell {

struct MenuItem {
    enum class Kind { Command, Separator, SubMenu };
    Kind kind = Kind::Command;
    std::string caption;
    std::string message;  // message-bar text while the item is under the pointer
    Command command = Command::Exit;
    std::vector<MenuItem> items;  // for a sub-menu

    bool isSeparator() const { return kind == Kind::Separator; }
};

// The menu bar; the fifth code table's item is named after `ctable` (CTABLE) in upper
// case, + " TABLE" and + " CODE TABLE". Top-level entries are sub-menus, except WEIGHING
// and EXIT, which are commands of their own.
std::vector<MenuItem> BUILDMENU(std::string_view ctable);

struct ToolButton {
    std::string_view picture;  // under CDRV1
    std::string_view message;
    std::string_view tooltip;
    bool newGroup;
    Command command;
};

// The button bar, left to right.
const std::vector<ToolButton>& buttonBar();

// The main picture: 600 by 400 pixels, two clickable regions, bounds inclusive.
constexpr int kMainPictureWidth = 600;
constexpr int kMainPictureHeight = 400;

// The command of a click on the main picture at (row, column) relative to its top-left
// corner, or nothing.
std::optional<Command> MAPSEL(int row, int column);

// The texts of the window.
std::string mainWindowTitle(std::string_view chline);  // "  TRUCK SCALE SOFTWARE : " + CHLINE
std::string mainTitleBox(std::string_view chline);     // "TRUCK SCALE SOFTWARE : " + CHLINE
// The banner shown in the message bar while nothing is under the pointer.
std::string_view messageBarBanner();

// Where the title box and the picture go on a screen of width H and height V: the
// picture's top at (V - 400) / 3 and left at (H - 600) / 2; the 600 by 24 title box 40
// pixels above it.
struct MainLayout {
    int pictureTop, pictureLeft;
    int titleTop, titleLeft;
};
MainLayout mainLayout(int screenWidth, int screenHeight);

}  // namespace shell
