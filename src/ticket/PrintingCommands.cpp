#include "ticket/PrintingCommands.h"

#include <QPointer>

#include "ticket/FontSel.h"
#include "ticket/PrnSet.h"
#include "ticket/QtFontDialog.h"
#include "ticket/QtPrinterSetup.h"

namespace ticket {

void installPrintingCommands(shell::MainSession& session, ui::PrinterChoices& choices, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    using shell::Command;
    for (Command c : {Command::ReportFont1, Command::ReportFont2, Command::ReportFont3, Command::TicketFont1,
                      Command::TicketFont2, Command::TicketFont3}) {
        int slot = shell::fontSlotOf(c);
        session.install(c, [slot, owner](core::Context& cx) {
            QtFontDialog dialog(owner);
            FONTSEL(cx, slot, dialog);
        });
    }
    session.install(Command::Printer, [&choices, owner](core::Context& cx) {
        QtPrinterSetup dialog(choices, owner);
        PRNSET(cx, dialog);
    });
}

}  // namespace ticket
