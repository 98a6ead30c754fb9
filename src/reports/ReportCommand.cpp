#include "reports/ReportCommand.h"

#include <map>
#include <optional>

#include "core/Rights.h"
#include "reports/CodeTableReport.h"
#include "reports/InProcessReport.h"
#include "reports/Messages.h"
#include "xbase/Cp874.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// CUSER, CSTAFF and CTRUSTEE of the user `code`, or of the first live user of the table
// when `code` is empty. False when there is no such user.
bool logIn(core::Context& cx, const std::string& code) {
    if (!cx.areas().select("Userlist")) return false;
    store::Table& u = cx.areas().current();
    bool found = false;
    if (code.empty()) {
        const int order = u.order();
        u.setOrder(0);
        std::uint32_t rec = 0;
        for (u.goTop(); !u.eof() && !rec; u.skip())
            if (!u.deleted()) rec = u.recno();
        u.setOrder(order);
        found = rec != 0;
        if (found) u.goTo(rec);
    } else {
        found = u.seek(Value::text(xbase::padTo(xbase::upperAscii(code), 6))) && !u.eof();
    }
    if (!found) return false;
    cx.rt().set("CUSER", u.get("CODE"));
    cx.rt().set("CSTAFF", u.get("NAME"));
    cx.rt().set("CTRUSTEE", u.get("TRUSTEE"));
    return true;
}

int wrongValue(core::Context& cx, const std::string& why) {
    cx.ui.message(kReportTitle, why, ports::MsgKind::Info);
    return 2;
}

// 0 printed; 3 a page-layout report that found nothing to print (no file written); 1 any
// other refusal or failure (its message told).
int exitCode(ReportOutcome o) {
    if (o == ReportOutcome::Printed) return 0;
    return o == ReportOutcome::OutOfData ? 3 : 1;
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

std::string parseReportCommand(const std::vector<std::string>& args, ReportCommand& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--report") {
            if (!value(out.report) || xbase::trimBlanks(out.report).empty()) return "--report needs a report code";
        } else if (a == "--pdf") {
            if (!value(out.pdf) || out.pdf.empty()) return "--pdf needs a file name";
        } else if (a == "--csv") {
            if (!value(out.csv) || out.csv.empty()) return "--csv needs a file name";
        } else if (a == "--from") {
            if (!value(out.from)) return "--from needs a date dd/mm/yyyy";
        } else if (a == "--to") {
            if (!value(out.to)) return "--to needs a date dd/mm/yyyy";
        } else if (a == "--user") {
            if (!value(out.user)) return "--user needs a user code";
        } else if (a == "--set") {
            std::string nv;
            if (!value(nv)) return "--set needs NAME=VALUE";
            size_t eq = nv.find('=');
            if (eq == std::string::npos || eq == 0) return "--set needs NAME=VALUE, not " + nv;
            out.values.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
        } else if (a.rfind("--", 0) == 0 || !out.ini.empty()) {
            return "unexpected argument " + a;
        } else {
            out.ini = a;
        }
    }
    if (out.report.empty()) return "--report CODE is required";
    if (out.pdf.empty()) return "--pdf OUT.pdf is required";
    return {};
}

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

    if (!openReportTables(cx)) return 1;
    if (!logIn(cx, xbase::utf8ToCp874(command.user))) {
        cx.ui.message(kReportTitle, kUserNotFound, ports::MsgKind::Info);
        return 1;
    }
    if (!core::hasRight(cx.text("CTRUSTEE"), core::kRightReports)) {
        cx.ui.message(kReportTitle, kNoAuthority, ports::MsgKind::Info);
        return 1;
    }

    Selection sel = defaultSelection(cx);
    const std::string code = xbase::upperAscii(xbase::trimBlanks(xbase::utf8ToCp874(command.report)));
    if (code.size() > 8) return wrongValue(cx, "REPORT CODE IS LONGER THAN 8 CHARACTERS");
    sel.cRepNam = xbase::padTo(code, 8);
    ReportOptions run = options;
    run.csvPath = command.csv;
    run.dropEmptyJob = true;  // a report that prints nothing writes no file
    // The page-layout kinds of their own: the in-process and the code-table reports.
    if (code == kInProcessCode) {
        if (!command.values.empty()) return wrongValue(cx, "NO SELECTION VALUE " + command.values[0].first);
        return exitCode(INREPORT(cx, printing, run));
    }
    if (reportKind(code) == ReportKind::Refused) return codeTableCommand(cx, printing, code, command.values, run);
    const xbase::Settings& settings = cx.rt().settings;
    std::vector<std::pair<std::string, std::string>> values;
    if (!command.from.empty()) values.emplace_back("dDayBeg", command.from);
    if (!command.to.empty()) values.emplace_back("dDayEnd", command.to);
    values.insert(values.end(), command.values.begin(), command.values.end());
    std::map<int, std::string> names;  // INPUT lines answered beforehand
    for (const auto& [name, text] : values) {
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
