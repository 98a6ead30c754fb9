#include "app/Wiring.h"

#include <QPointer>

#include "audit/AuditTrailView.h"
#include "codes/CodeTableScreens.h"
#include "codes/CodeTables.h"
#include "link/LinkScreens.h"
#include "maint/MaintScreens.h"
#include "reports/ReportScreens.h"
#include "shell/UserDialogs.h"
#include "shell/VarSetDialog.h"
#include "ticket/PrintingCommands.h"
#include "weighing/Process.h"

namespace app {

using shell::Command;

void installScreens(shell::MainSession& session, QWidget* window, ScreenState& state) {
    QPointer<QWidget> over(window);
    session.install(Command::Weighing, [over, &state](core::Context& cx) {
        weighing::PROCESS(cx, over.data(), &state.ticketPrinter, state.live);
    });
    // The CODE TABLE items open the code table browser; its user editor offers the
    // password and rights dialogs.
    const std::pair<Command, codes::TableNo> tables[] = {
        {Command::CompanyTable, codes::kCompanyTable}, {Command::ProductTable, codes::kProductTable},
        {Command::TypeTable, codes::kCartypeTable},    {Command::TruckTable, codes::kTruckTable},
        {Command::FifthTable, codes::kFifthTable},     {Command::ReportTable, codes::kReportTable},
        {Command::UserTable, codes::kUserTable}};
    for (const auto& [c, table] : tables) {
        session.install(c, [over, table](core::Context& cx) {
            codes::runCodeTable(
                cx, over.data(), table, [&cx](QWidget* p) { shell::PASSUSER(cx, p); },
                [&cx](QWidget* p) { shell::TRUSUSER(cx, p); });
        });
    }
    for (Command c : {Command::ReportFont1, Command::ReportFont2, Command::ReportFont3, Command::TicketFont1,
                      Command::TicketFont2, Command::TicketFont3}) {
        const int slot = shell::fontSlotOf(c);
        session.install(c, [over, slot](core::Context& cx) { ticket::runFontSelection(cx, slot, over.data()); });
    }
    session.install(Command::Printer, [over, &state](core::Context& cx) {
        ticket::runPrinterSetup(cx, state.printerChoices, over.data());
    });
    // The reports of the REPORT menu (the window has tested right 2); the button bar's
    // report button runs WEIGHING REPORT.
    session.install(Command::WeighingReport, [over, &state](core::Context& cx) {
        reports::runWeighingReport(cx, over.data(), &state.printerChoices, [&cx, &state](QWidget* parent) {
            ticket::runPrinterSetup(cx, state.printerChoices, parent);
        });
    });
    // File maintenance (the window has tested right 5 or 6).
    const std::pair<Command, void (*)(core::Context&, QWidget*)> maintenance[] = {
        {Command::FileIndex, maint::runFileIndex},     {Command::WeighingBackup, maint::runWeighingBackup},
        {Command::FileDelete, maint::runFileDelete},   {Command::WeighingRestore, maint::runWeighingRestore},
        {Command::TableBackup, maint::runTableBackup}, {Command::TableRestore, maint::runTableRestore},
        {Command::TextEdit, maint::runTextEdit},
    };
    for (const auto& [c, screen] : maintenance)
        session.install(c, [over, screen](core::Context& cx) { screen(cx, over.data()); });
    // The page-layout reports of the REPORT menu (the window has tested right 2).
    session.install(Command::InProcessReport, [over, &state](core::Context& cx) {
        reports::runInProcessReport(cx, over.data(), &state.printerChoices);
    });
    // The site link (the window has tested rights 7 and 8).
    session.install(Command::ModemHosting, [over](core::Context& cx) { datalink::runModemHosting(cx, over.data()); });
    session.install(Command::ModemRemote, [over](core::Context& cx) { datalink::runModemRemote(cx, over.data()); });
    // The audit trail (right 3; its PRINT, BACKUP and DELETE need right 4) and the
    // settings editor (right 10).
    session.install(Command::AuditTrail, [over, &state](core::Context& cx) {
        audit::runAuditTrail(cx, over.data(), &state.printerChoices);
    });
    session.install(Command::Variable, [over](core::Context& cx) { shell::VARSET(cx, over.data()); });
    session.install(Command::CodeReport, [over, &state](core::Context& cx) {
        reports::runCodeReport(cx, over.data(), &state.printerChoices, [&cx, &state](QWidget* parent) {
            ticket::runPrinterSetup(cx, state.printerChoices, parent);
        });
    });
}

}  // namespace app
