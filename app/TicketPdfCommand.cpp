/*
 * Prints one ticket to a PDF. The ticket number, format and output file are fixed before the site
 * opens. runOnSite then logs in the user, checks the weighing right and runs
 * ticket::printTicketCommand.
 */
#include "app/TicketPdfCommand.h"

#include <QString>
#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "ticket/TicketCommand.h"
#include "ui/QtPrinting.h"

namespace app {

int ticketPdfCommand(const CommandLine& line) {
    ticket::TicketCommand command;
    command.ticket = line.values.at(0);
    command.xFormat = line.has("--x");
    ui::PdfPrinting printing(QString::fromStdString(line.value("--pdf")));
    return runOnSite(line, [&](core::Context& cx) -> int {
        // As that user, with that user's rights.
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightWeighing)) return core::kExitFailed;
        int rc = ticket::printTicketCommand(cx, printing, command);
        // Any result other than done adds the PDF printer's own message, when it has one.
        if (rc != core::kExitDone && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    });
}

}  // namespace app
