#include "app/TicketPdfCommand.h"

#include <QString>
#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "ticket/TicketCommand.h"
#include "ui/QtPrinting.h"

namespace app {

int ticketPdfCommand(const CommandLine& line) {
    ticket::TicketCommand command;
    command.ticket = line.values.at(0);
    command.xFormat = line.has("--x");
    const std::string pdf = line.value("--pdf");
    if (pdf.empty()) return usageError("--pdf OUT.pdf is required");
    if (line.value("--user").empty()) return usageError(userRequired());

    ui::PdfPrinting printing(QString::fromStdString(pdf));
    return runOnSite(line, [&](core::Context& cx) {
        // As that user, with that user's rights.
        if (!logInCommandUser(cx, line)) return 1;
        int rc = ticket::printTicketCommand(cx, printing, command);
        if (rc != 0 && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    });
}

}  // namespace app
