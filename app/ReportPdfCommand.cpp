/*
 * Runs one report without a dialog. All options, including each --set pair, are read into a
 * reports::ReportCommand before any site is opened, so a malformed value is a usage error that
 * never touches the site. runOnSite then logs in the user, checks the reports right and passes the
 * command to reports::runReportCommand with a PDF stream as the print target.
 */
#include "app/ReportPdfCommand.h"

#include <QString>
#include <cstdio>
#include <string>

#include "app/CommandUser.h"
#include "app/SiteAction.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "reports/ReportCommand.h"
#include "reports/Selection.h"
#include "ui/PdfStream.h"
#include "xbase/Dates.h"

namespace app {

int reportPdfCommand(const CommandLine& line) {
    reports::ReportCommand command;
    command.report = line.values.at(0);
    // An empty --pdf means no page layout: only the CSV or XLSX copies are written.
    const std::string pdf = line.value("--pdf");
    command.csv = line.value("--csv");
    command.xlsx = line.value("--xlsx");
    command.from = line.date("--from");
    command.to = line.date("--to");
    if (auto it = line.options.find("--set"); it != line.options.end()) {
        for (const std::string& nv : it->second) {
            const size_t eq = nv.find('=');
            // Only an empty name is refused: "=X" fails, while "NAME=" passes with an empty value.
            if (eq == std::string::npos || eq == 0)
                return usageError(valueRefusal("--set", "not NAME=VALUE", nv), line.action);
            std::string name = nv.substr(0, eq), value = nv.substr(eq + 1);
            // A date of the selection is read as every date of the command line.
            if (reports::isSelectionDate(name)) {
                // A zero day means the text was not a date; otherwise it is re-rendered as
                // dd/mm/yyyy, so the report sees one form whatever form was typed.
                const std::int32_t day = xbase::dateArgument(value);
                if (!day) return usageError(valueRefusal("--set " + name, "not a date", value), line.action);
                value = xbase::dtoc(day, "dd/mm/yyyy");
            }
            command.values.emplace_back(std::move(name), std::move(value));
        }
    }

    return runOnSite(line, [&](core::Context& cx) -> int {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightReports)) return core::kExitFailed;
        // A CSV copy alone lays out no page: the print job is never begun.
        ui::PdfStreamPrinting printing(QString::fromStdString(pdf));
        reports::ReportOptions options;
        options.pages = !pdf.empty();
        const int rc = reports::runReportCommand(cx, printing, command, options);
        // The printer's own message is added only on failure and only when it has one.
        if (rc == core::kExitFailed && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    });
}

}  // namespace app
