#include "app/TicketPdfCommand.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <string>

#include "app/CommandUser.h"
#include "app/ConsoleUi.h"
#include "app/SitePorts.h"
#include "core/ContextBuilder.h"
#include "ticket/TicketCommand.h"
#include "ui/ProcessLauncher.h"
#include "ui/QtPrinting.h"
#include "xbase/Cp874.h"

namespace app {

namespace {

int usage(const std::string& why) {
    std::fprintf(stderr, "truckscale: %s\n%s", why.c_str(), usageText());
    return 2;
}

}  // namespace

int ticketPdfCommand(const CommandLine& line) {
    ticket::TicketCommand command;
    command.ticket = line.values.at(0);
    command.xFormat = line.has("--x");
    const std::string pdf = line.value("--pdf");
    if (pdf.empty()) return usage("--pdf OUT.pdf is required");
    if (line.value("--user").empty())
        return usage(std::string("--user CODE is required; the password comes from ") + kPasswordVariable +
                     " or the terminal");

    ConsoleUi ui;
    ports::SystemClock clock;
    ports::SilentSound sound;
    SitePorts serial;
    ui::ProcessLauncher launcher(ui);
    ui::PdfPrinting printing(QString::fromStdString(pdf));
    std::unique_ptr<core::Context> cx;
    try {
        std::optional<std::string_view> argument;
        if (!line.config.empty()) argument = line.config;
        core::ContextSetup setup;
        setup.config = core::configPath(argument);
        setup.attach = [&serial](core::Context& c) { serial.attach(c); };
        cx = core::makeContext(core::Ports{ui, clock, sound, serial, launcher}, setup);
        // As that user, with that user's rights.
        if (!logInCommandUser(*cx, line)) return 1;
        int rc = ticket::printTicketCommand(*cx, printing, command);
        if (rc != 0 && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(xbase::placedMessage(e)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
    }
    if (cx) cx->areas().closeAll();
    return 1;
}

}  // namespace app
