#include "app/ReportPdfCommand.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <string>

#include "app/CommandUser.h"
#include "app/ConsoleUi.h"
#include "app/SitePorts.h"
#include "core/ContextBuilder.h"
#include "core/Rights.h"
#include "reports/ReportCommand.h"
#include "ui/PdfStream.h"
#include "ui/ProcessLauncher.h"
#include "xbase/Cp874.h"

namespace app {

namespace {

int usage(const std::string& why) {
    std::fprintf(stderr, "truckscale: %s\n%s", why.c_str(), usageText());
    return 2;
}

}  // namespace

int reportPdfCommand(const CommandLine& line) {
    reports::ReportCommand command;
    command.report = line.values.at(0);
    command.pdf = line.value("--pdf");
    command.csv = line.value("--csv");
    command.from = line.value("--from");
    command.to = line.value("--to");
    command.user = line.value("--user");
    if (command.pdf.empty()) return usage("--pdf OUT.pdf is required");
    if (auto it = line.options.find("--set"); it != line.options.end()) {
        for (const std::string& nv : it->second) {
            const size_t eq = nv.find('=');
            if (eq == std::string::npos || eq == 0) return usage("--set needs NAME=VALUE, not " + nv);
            command.values.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
        }
    }

    ConsoleUi ui;
    ports::SystemClock clock;
    ports::SilentSound sound;
    SitePorts serial;
    ui::ProcessLauncher launcher(ui);
    std::unique_ptr<core::Context> cx;
    try {
        std::optional<std::string_view> argument;
        if (!line.config.empty()) argument = line.config;
        core::ContextSetup setup;
        setup.config = core::configPath(argument);
        setup.attach = [&serial](core::Context& c) { serial.attach(c); };
        cx = core::makeContext(core::Ports{ui, clock, sound, serial, launcher}, setup);
        if (!logInCommandUser(*cx, line) || !commandRight(*cx, core::kRightReports)) return 1;
        ui::PdfStreamPrinting printing(QString::fromStdString(command.pdf));
        const int rc = reports::runReportCommand(*cx, printing, command);
        if (rc == 1 && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(xbase::ERRORMESSAGE(e)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
    }
    if (cx) cx->areas().closeAll();
    return 1;
}

}  // namespace app
