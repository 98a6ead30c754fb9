#pragma once
// Every command of the main window (menu, button bar, picture regions) and the right
// position each one tests before it runs (0: no right needed).
#include <string_view>

namespace shell {

enum class Command {
    Weighing,
    WeighingReport,
    InProcessReport,
    CodeReport,
    AuditTrail,
    CompanyTable,
    ProductTable,
    TypeTable,
    TruckTable,
    FifthTable,
    ReportTable,
    UserTable,
    FileIndex,
    WeighingBackup,
    TableBackup,
    FileDelete,
    WeighingRestore,
    TableRestore,
    ModemHosting,
    ModemRemote,
    Variable,
    Printer,
    ReportFont1,
    ReportFont2,
    ReportFont3,
    TicketFont1,
    TicketFont2,
    TicketFont3,
    TextEditor,
    Calculator,
    Exit,
    // The system's own editor (TEXTEDIT): the button bar's "Text Editor" and the menu's
    // TEXT EDITOR both open it.
    TextEdit,
};

// The right position a command tests, 0 when it needs none.
int rightOf(Command c);

// The font slot (1..6) a font command opens, else 0.
int fontSlotOf(Command c);

// A short name for logs and tests ("WEIGHING", "FONT#4", ...).
std::string_view commandName(Command c);

}  // namespace shell
