/*
 * Holds three lookups over the shell's Command values: the access right a command needs, the font
 * slot of a font command, and the name shown for it. Each is a switch over the enumerators with a
 * fallback after it. That fallback returns 0 or an empty name for a value that matches none of the
 * cases. The lookups share no state, can be called in any order, and have to be extended together
 * when a command is added.
 */
#include "shell/Commands.h"

#include "core/Rights.h"

namespace shell {

// Related commands share one right. For example, all three reports need kRightReports and all
// seven code tables need kRightCodeTables.
int rightOf(Command c) {
    switch (c) {
        case Command::Weighing: return core::kRightWeighing;
        case Command::WeighingReport:
        case Command::InProcessReport:
        case Command::CodeReport: return core::kRightReports;
        case Command::AuditTrail: return core::kRightAudit;
        case Command::CompanyTable:
        case Command::ProductTable:
        case Command::TypeTable:
        case Command::TruckTable:
        case Command::FifthTable:
        case Command::ReportTable:
        case Command::UserTable: return core::kRightCodeTables;
        case Command::FileIndex: return core::kRightIndex;
        case Command::WeighingBackup:
        case Command::TableBackup:
        case Command::FileDelete:
        case Command::WeighingRestore:
        // Backups, the file delete and restores are all grouped under the file-management right.
        case Command::TableRestore: return core::kRightFileManagement;
        case Command::ModemHosting: return core::kRightModemHosting;
        case Command::ModemRemote: return core::kRightModemRemote;
        case Command::Variable:
        // The text editors reach TRUCK.INI and the ticket scripts: the settings editor's right.
        case Command::TextEditor:
        case Command::TextEdit: return core::kRightVariables;
        case Command::ReportFont1:
        case Command::ReportFont2:
        case Command::ReportFont3:
        case Command::TicketFont1:
        case Command::TicketFont2:
        case Command::TicketFont3: return core::kRightFonts;
        case Command::Printer:
        case Command::Calculator:
        // Printer, Calculator and Exit map to 0, the same value as an unmatched command.
        case Command::Exit: return 0;
    }
    // Reached only by a value outside the listed enumerators.
    return 0;
}

// Slots 1..3 are the report fonts and 4..6 the ticket fonts, so TicketFont1 gives 4, matching its
// name "FONT#4". Every other command gives 0, so a nonzero result marks a font command.
int fontSlotOf(Command c) {
    switch (c) {
        case Command::ReportFont1: return 1;
        case Command::ReportFont2: return 2;
        case Command::ReportFont3: return 3;
        case Command::TicketFont1: return 4;
        case Command::TicketFont2: return 5;
        case Command::TicketFont3: return 6;
        default: return 0;
    }
}

// The code tables are named by number, TABLE#1 to TABLE#7, in the order CompanyTable through
// UserTable.
std::string_view commandName(Command c) {
    switch (c) {
        case Command::Weighing: return "WEIGHING";
        case Command::WeighingReport: return "WEIGHING REPORT";
        case Command::InProcessReport: return "IN-PROCESS REPORT";
        case Command::CodeReport: return "CODE REPORT";
        case Command::AuditTrail: return "AUDIT TRAIL";
        case Command::CompanyTable: return "TABLE#1";
        case Command::ProductTable: return "TABLE#2";
        case Command::TypeTable: return "TABLE#3";
        case Command::TruckTable: return "TABLE#4";
        case Command::FifthTable: return "TABLE#5";
        case Command::ReportTable: return "TABLE#6";
        case Command::UserTable: return "TABLE#7";
        case Command::FileIndex: return "FILE INDEX";
        case Command::WeighingBackup: return "WEIGHING BACKUP";
        case Command::TableBackup: return "TABLE BACKUP";
        case Command::FileDelete: return "FILE DELETE";
        case Command::WeighingRestore: return "WEIGHING RESTORE";
        case Command::TableRestore: return "TABLE RESTORE";
        case Command::ModemHosting: return "MODEM HOSTING";
        case Command::ModemRemote: return "MODEM REMOTE";
        case Command::Variable: return "VARIABLE";
        case Command::Printer: return "PRINTER";
        case Command::ReportFont1: return "FONT#1";
        case Command::ReportFont2: return "FONT#2";
        case Command::ReportFont3: return "FONT#3";
        case Command::TicketFont1: return "FONT#4";
        case Command::TicketFont2: return "FONT#5";
        case Command::TicketFont3: return "FONT#6";
        case Command::TextEditor: return "TEXT EDITOR";
        case Command::Calculator: return "CALCULATOR";
        case Command::Exit: return "EXIT";
        case Command::TextEdit: return "TEXTEDIT";
    }
    // An empty name for a value that matches no enumerator.
    return "";
}

}  // namespace shell
