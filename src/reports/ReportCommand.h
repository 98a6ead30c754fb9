#pragma once
// A weighing report without the dialog, for scheduled runs and archiving:
//
//   truckscale [INI] --report CODE --pdf OUT.pdf [--csv OUT.csv] [--from dd/mm/yyyy]
//              [--to dd/mm/yyyy] [--user CODE] [--set NAME=VALUE ...]
//
// The tables are opened as the report dialog opens them, the selection starts from the
// dialog's defaults (today, every code), --from and --to set the dates and --set any
// selection value by its name (cComBeg, cEject, cTruEnd, ...); the report runs as START
// runs it, as the user named (the site's first user without --user), who needs the
// REPORT SECTION right. A page-layout format's INPUT line for name slot n takes the value
// of --set cDNamen instead of asking, else its default text. The code INPROC is the
// in-process report; a code beginning with "COD" is a code-table report, whose range
// --set cCodBeg and cCodEnd give (the whole table by default).
#include <string>
#include <utility>
#include <vector>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/Repstart.h"

namespace reports {

struct ReportCommand {
    std::string ini;       // the configuration file argument ("" for the default)
    std::string report;    // the report code
    std::string pdf;       // where the printer output goes (the caller's Printing writes it)
    std::string csv;       // a CSV copy ("" for none)
    std::string from, to;  // dd/mm/yyyy ("" keeps today)
    std::string user;      // "" for the site's first user
    std::vector<std::pair<std::string, std::string>> values;  // --set NAME=VALUE, in order
};

// Reads the arguments (without the program name). "" when they are usable, else what is
// wrong with them. Texts are taken as UTF-8.
std::string parseReportCommand(const std::vector<std::string>& args, ReportCommand& out);

// Runs the report. The configuration must have been read into `cx`; messages go to
// cx.ui. Returns the exit code: 0 printed; 1 when the system refused or failed (its
// message shown); 2 when a value given is not usable (a message saying why); 3 when a
// page-layout report found nothing to print ("OUT OF DATA !"; no print job is ended, so no
// file is written). All tables are closed on return.
int runReportCommand(core::Context& cx, ports::Printing& printing, const ReportCommand& command,
                     const ReportOptions& options = {});

// The report code of the in-process report on the command line.
inline constexpr const char* kInProcessCode = "INPROC";

}  // namespace reports
