#include "app/ReportPdfCommand.h"

#include <QString>
#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "core/Rights.h"
#include "reports/ReportCommand.h"
#include "ui/PdfStream.h"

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

    return runOnSite(line, [&](core::Context& cx) {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightReports)) return 1;
        ui::PdfStreamPrinting printing(QString::fromStdString(command.pdf));
        const int rc = reports::runReportCommand(cx, printing, command);
        if (rc == 1 && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    });
}

}  // namespace app
