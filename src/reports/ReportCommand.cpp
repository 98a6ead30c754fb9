#include "reports/ReportCommand.h"

#include <map>
#include <optional>

#include "core/ExitCodes.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "reports/CodeTableReport.h"
#include "reports/InProcessReport.h"
#include "reports/Messages.h"
#include "xbase/Cp874.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

int wrongValue(core::Context& cx, const std::string& why) {
    cx.ui.message(kReportTitle, why, ports::MsgKind::Info);
    return core::kExitUsage;
}

// Nothing to print: a report that found nothing (no file written); failed:
// any other refusal or failure (its message told).
int exitCode(ReportOutcome o) {
    if (o == ReportOutcome::Printed) return core::kExitDone;
    return o == ReportOutcome::OutOfData ? core::kExitNothingToPrint : core::kExitFailed;
}

// cDName1 .. cDName10: the answer of the format's INPUT line for that name slot.
int nameSlot(const std::string& name) {
    const std::string upper = xbase::upperAscii(name);
    if (upper.rfind("CDNAME", 0) != 0 || upper.size() < 7 || upper.size() > 8) return 0;
    int n = 0;
    for (char c : upper.substr(6)) {
        if (!xbase::isDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 10 ? n : 0;
}

// The code-table report's values: its range.
int codeTableCommand(core::Context& cx, ports::Printing& printing, const std::string& code,
                     const std::vector<std::pair<std::string, std::string>>& values, const ReportOptions& run) {
    std::optional<std::string> from, to;
    for (const auto& [name, text] : values) {
        std::string v = xbase::utf8ToCp874(text);
        if (v.size() > 20) return wrongValue(cx, name + " IS LONGER THAN 20 CHARACTERS");
        if (xbase::equalsNoCase(name, "cCodBeg"))
            from = v;
        else if (xbase::equalsNoCase(name, "cCodEnd"))
            to = v;
        else
            return wrongValue(cx, "NO SELECTION VALUE " + name);
    }
    return exitCode(codeTableReport(cx, printing, code, from ? &*from : nullptr, to ? &*to : nullptr, run));
}

}  // namespace

int runReportCommand(core::Context& cx, ports::Printing& printing, const ReportCommand& command,
                     const ReportOptions& options) {
    TS_PROCEDURE(cx.procedures(), "REPORT");
    struct CloseAll {
        core::Context& cx;
        ~CloseAll() {
            releaseSelection(cx.rt());
            cx.areas().closeAll();
        }
    } closeAll{cx};

    // The user the caller logged in, with the right the menu entry asks for.
    if (xbase::trimBlanks(cx.text("CUSER")).empty()) {
        cx.ui.message(kReportTitle, core::kIncorrectLogin, ports::MsgKind::Info);
        return core::kExitFailed;
    }
    if (!core::hasRight(cx.text("CTRUSTEE"), core::kRightReports)) {
        cx.ui.message(kReportTitle, core::kNoAuthority, ports::MsgKind::Info);
        return core::kExitFailed;
    }
    const std::string code = xbase::upperAscii(xbase::trimBlanks(xbase::utf8ToCp874(command.report)));
    if (code.size() > 8) return wrongValue(cx, "REPORT CODE IS LONGER THAN 8 CHARACTERS");
    const ReportKind kind = reportKind(code);
    if ((!command.csv.empty() || !command.xlsx.empty()) &&
        (code == kInProcessCode || (kind != ReportKind::Summary && kind != ReportKind::Detail)))
        return wrongValue(cx, kCsvColumnarOnly);
    ReportOptions run = options;
    run.csvPath = command.csv;
    run.xlsxPath = command.xlsx;
    run.dropEmptyJob = true;  // a report that prints nothing writes no file
    // The page-layout kinds of their own: the in-process and the code-table reports.
    if (code == kInProcessCode) {
        if (!command.values.empty()) return wrongValue(cx, "NO SELECTION VALUE " + command.values[0].first);
        return exitCode(INREPORT(cx, printing, run));
    }
    if (kind == ReportKind::Refused) return codeTableCommand(cx, printing, code, command.values, run);
    // The weighing report: the tables its dialog opens, and its defaults.
    if (!openReportTables(cx)) return core::kExitFailed;
    Selection sel = defaultSelection(cx);
    sel.cRepNam = xbase::padTo(code, 8);
    const xbase::Settings& settings = cx.rt().settings;
    if (command.from) sel.dDayBeg = command.from;
    if (command.to) sel.dDayEnd = command.to;
    std::map<int, std::string> names;  // INPUT lines answered beforehand
    for (const auto& [name, text] : command.values) {
        if (int slot = nameSlot(name)) {
            names[slot] = xbase::utf8ToCp874(text);
            continue;
        }
        if (std::string why = setSelectionValue(sel, name, xbase::utf8ToCp874(text), settings); !why.empty())
            return wrongValue(cx, why);
    }
    run.inputBox = [names](int slot, const std::string&, const std::string&, const std::string& text) {
        auto it = names.find(slot);
        return it == names.end() ? text : it->second;
    };
    return exitCode(startReport(cx, printing, sel, run));
}

}  // namespace reports
