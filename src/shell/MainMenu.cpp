/*
 * Describes the main window's menu tree, button bar, picture regions, texts and layout as plain
 * data and arithmetic, with no widgets. BUILDMENU builds a fresh tree of MenuItem values on each
 * call through three small helpers; only the fifth table's captions depend on its argument.
 * buttonBar builds its list once and returns the same static vector every time. MAPSEL maps a
 * point on the picture to a command, and mainLayout places the picture on the screen.
 */
#include "shell/MainMenu.h"

#include "xbase/Text.h"

namespace shell {

namespace {

// A plain command item; kind keeps its default, Command.
MenuItem item(std::string caption, std::string message, Command c) {
    MenuItem m;
    m.caption = std::move(caption);
    m.message = std::move(message);
    m.command = c;
    return m;
}

// A separator sets only its kind; caption, message and command keep their defaults.
MenuItem separator() {
    MenuItem m;
    m.kind = MenuItem::Kind::Separator;
    return m;
}

// A sub-menu's command keeps its default Exit; the view descends into its items instead.
MenuItem subMenu(std::string caption, std::string message, std::vector<MenuItem> items) {
    MenuItem m;
    m.kind = MenuItem::Kind::SubMenu;
    m.caption = std::move(caption);
    m.message = std::move(message);
    m.items = std::move(items);
    return m;
}

}  // namespace

// The captions and message-bar texts are the system's own, spelling included
// ("CONFIGULATION", "LING").
std::vector<MenuItem> BUILDMENU(std::string_view ctable) {
    // Worked example: ctable "scale" gives the captions "SCALE TABLE" and "SCALE CODE TABLE".
    const std::string fifth = xbase::upperAscii(ctable);
    using C = Command;
    // The vector's order is the menu bar's order, left to right; the TEXT EDITOR item carries
    // Command::TextEditor, which MainSession redirects to TextEdit before looking up a screen.
    return {
        item("WEIGHING", "TRUCK WEIGHING PROCESS", C::Weighing),
        subMenu("REPORT", "REPORT SECTION",
                {
                    item("WEIGHING REPORT", "TRUCK WEIGHING REPORT", C::WeighingReport),
                    separator(),
                    item("IN-PROCESS REPORT", "TRUCK IN-PROCESS REPORT", C::InProcessReport),
                    separator(),
                    item("CODE REPORT", "CODE TABLE REPORT", C::CodeReport),
                    separator(),
                    item("AUDIT TRAIL", "AUDIT TRAIL SECTION", C::AuditTrail),
                }),
        subMenu("CODE TABLE", "CODE TABLE SECTION",
                {
                    item("COMPANY TABLE", "COMPANY CODE TABLE", C::CompanyTable),
                    item("PRODUCT TABLE", "PRODUCT CODE TABLE", C::ProductTable),
                    item("TYPE TABLE", "TYPE CODE TABLE", C::TypeTable),
                    item("TRUCK TABLE", "TRUCK CODE TABLE", C::TruckTable),
                    item(fifth + " TABLE", fifth + " CODE TABLE", C::FifthTable),
                    separator(),
                    item("REPORT TABLE", "REPORT CODE TABLE", C::ReportTable),
                    separator(),
                    item("USER TABLE", "USER CODE TABLE", C::UserTable),
                }),
        subMenu("FILE MANAGEMENT", "FILE MANAGEMENT SECTION",
                {
                    item("FILE INDEX", "FILE MAINTENANCE SECTION", C::FileIndex),
                    separator(),
                    subMenu("FILE BACKUP", "FILE BACKUP SECTION",
                            {
                                item("WEIGHING BACKUP", "WEIGHING DATA BACKUP SECTION", C::WeighingBackup),
                                separator(),
                                item("TABLE BACKUP", "CODE TABLE BACKUP SECTION", C::TableBackup),
                            }),
                    item("FILE DELETE", "WEIGHING DATA DELETING SECTION", C::FileDelete),
                    subMenu("FILE RESTORE", "DATA FILE RESTORE SECTION",
                            {
                                item("WEIGHING RESTORE", "WEIGHING DATA RESTORE", C::WeighingRestore),
                                separator(),
                                item("TABLE RESTORE", "CODE TABLE FILE RESTORE", C::TableRestore),
                            }),
                    separator(),
                    item("MODEM HOSTING", "MODEM DATA LING HOSTING", C::ModemHosting),
                    item("MODEM REMOTE", "MODEM DATA PULLING REMOTE", C::ModemRemote),
                }),
        subMenu("SYSTEM SETTING", "SYSTEM CONFIGULATION SECTION",
                {
                    item("VARIABLE", "VARIABLE SETTING SECTION", C::Variable),
                    separator(),
                    item("PRINTER", "PRINTER SETTING SECTION", C::Printer),
                    separator(),
                    item("REPORT FONT#1", "REPORT FONT#1 SETTING SECTION", C::ReportFont1),
                    item("REPORT FONT#2", "REPORT FONT#2 SETTING SECTION", C::ReportFont2),
                    item("REPORT FONT#3", "REPORT FONT#3 SETTING SECTION", C::ReportFont3),
                    separator(),
                    item("TICKET FONT#1", "TICKET FONT#1 SETTING SECTION", C::TicketFont1),
                    item("TICKET FONT#2", "TICKET FONT#2 SETTING SECTION", C::TicketFont2),
                    item("TICKET FONT#3", "TICKET FONT#3 SETTING SECTION", C::TicketFont3),
                    separator(),
                    item("TEXT EDITOR", "TEXT EDIT APPLICATION", C::TextEditor),
                }),
        item("EXIT", "EXIT FROM APPLICATION", C::Exit),
    };
}

const std::vector<ToolButton>& buttonBar() {
    using C = Command;
    // Built on the first call and kept; fields in order are picture, message, tooltip, newGroup
    // and command, and newGroup true starts a new group of buttons. The string_views point at
    // string literals, so they stay valid for the whole run. The REPORT button runs WeighingReport
    // directly rather than opening the report sub-menu.
    static const std::vector<ToolButton> buttons = {
        {"bitmaps\\Process.bmp", "WEIGHING PROCESS", "WEIGHING", true, C::Weighing},
        {"bitmaps\\Report2.bmp", "REPORT SECTION", "REPORT", false, C::WeighingReport},
        {"bitmaps\\Comms.bmp", "MODEM DATA HOSTING", "HOSTING", true, C::ModemHosting},
        {"bitmaps\\Modem.bmp", "MODEM DATA REMOTE", "REMOTE", false, C::ModemRemote},
        {"bitmaps\\Prjadd.bmp", "FILE MAINTENANCE", "INDEX", true, C::FileIndex},
        {"bitmaps\\Folder.bmp", "SYSTEM VARIABLE SETTING", "VARIABLE", false, C::Variable},
        {"bitmaps\\Calc.bmp", "CALCULATOR", "CALCULATOR", true, C::Calculator},
        {"bitmaps\\report.bmp", "PRINTER SETTING", "PRINTER", false, C::Printer},
        {"bitmaps\\newfile.bmp", "Text Editor", "TextEdit", false, C::TextEdit},
        {"bitmaps\\door.bmp", "EXIT FROM APPLICATION", "EXIT", true, C::Exit},
    };
    return buttons;
}

std::optional<Command> MAPSEL(int row, int column) {
    // Worked example: row 200, column 150 lies in the first region (columns 130 to 280, rows 130
    // to 260) and gives Weighing; row 300, column 500 is above the second region's rows 310 to 380
    // and gives nothing. The regions do not overlap, so the order of the tests does not matter.
    if (column >= 130 && column <= 280 && row >= 130 && row <= 260) return Command::Weighing;
    if (column >= 460 && column <= 570 && row >= 310 && row <= 380) return Command::WeighingReport;
    return std::nullopt;
}

// The window title carries two leading spaces, the title box none.
std::string mainWindowTitle(std::string_view chline) { return "  TRUCK SCALE SOFTWARE : " + std::string(chline); }

std::string mainTitleBox(std::string_view chline) { return "TRUCK SCALE SOFTWARE : " + std::string(chline); }

std::string_view messageBarBanner() { return "TRUCK SCALE SOFTWARE - WEIGHBRIDGE TICKETING"; }

MainLayout mainLayout(int screenWidth, int screenHeight) {
    MainLayout l;
    // Worked example: a 1024 by 768 screen gives a picture top of (768-400)/3 = 122 and left of
    // (1024-600)/2 = 212, with the title at 82; a screen smaller than the picture gives negative
    // values, which MainWindow::placeForScreen clamps.
    l.pictureTop = (screenHeight - kMainPictureHeight) / 3;
    l.pictureLeft = (screenWidth - kMainPictureWidth) / 2;
    l.titleTop = l.pictureTop - 40;
    l.titleLeft = l.pictureLeft;
    return l;
}

}  // namespace shell
