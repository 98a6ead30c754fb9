/*
 * Parses the command line in two passes against one static table of actions and a list of options.
 * readArguments sorts each argument into the action with its values, an option with its values, or
 * CONFIG, and stops at the first wrong one. refusal then checks that result against the action's
 * row. The same table builds the usage text and the short form shown on wrong usage, and runAction
 * calls the row's function. A help flag anywhere wins over everything else.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>

#include "app/AuditBackupCommand.h"
#include "app/CommandUser.h"
#include "app/LinkCommand.h"
#include "app/MaintCommand.h"
#include "app/NewSiteCommand.h"
#include "app/ReportPdfCommand.h"
#include "app/ShipCommand.h"
#include "app/TicketPdfCommand.h"
#include "core/ExitCodes.h"
#include "xbase/Dates.h"

namespace app {

namespace {

// Date values are checked with xbase::dateArgument in refusal; Text values are not checked.
enum class Kind { Text, Date };

// An option that goes with actions: its value's name in the usage ("" for a flag).
struct Option {
    const char* name;
    // Empty for a flag: takeValues then takes nothing, and the usage shows the name alone.
    const char* value;
    Kind kind = Kind::Text;
    bool repeated = false;  // given more than once, its values collect
};

// Every option any action can take; each action's takes, checked in refusal, decide where one is
// allowed.
const Option kOptions[] = {
    {"--user", "CODE"},
    {"--pdf", "OUT.pdf"},
    {"--csv", "OUT.csv"},
    {"--xlsx", "OUT.xlsx"},
    {"--x", ""},
    {"--demo", ""},
    {"--from", "DATE", Kind::Date},
    {"--to", "DATE", Kind::Date},
    {"--set", "NAME=VALUE", Kind::Text, true},
    {"--once", ""},
};

// A value of an action, in order.
struct Arg {
    const char* name;
    Kind kind = Kind::Text;
    bool optional = false;  // only the last ones may be
};

// In the usage, Required options appear bare and Optional ones in brackets, and all OneOf options
// of an action appear together in parentheses, joined by |.
enum class Need {
    Required,
    Optional,
    OneOf,  // at least one of the action's OneOf options
};

struct Takes {
    const char* option;
    Need need;
};

// An action: its values, the options it takes (an action on a site takes CONFIG and
// runs as the user of --user besides), what it does (the usage text) and its function.
struct Action {
    const char* name;
    std::vector<Arg> args;
    std::vector<Takes> takes;
    // An on-site action accepts CONFIG and requires --user; a row with onSite false refuses a
    // CONFIG.
    bool onSite;
    const char* what;
    // Called by runAction with the parsed line; its return is the exit code.
    int (*run)(const CommandLine&);
};

constexpr bool kOnSite = true;

// Built once on first call; actionOf hands out pointers into it, which stay valid because the
// vector is const.
const std::vector<Action>& actions() {
    static const std::vector<Action> table = {
        {"--new-site",
         {{"DIR"}},
         {{"--demo", Need::Optional}},
         !kOnSite,
         "create a site in DIR (--demo: the demo site, its first user's password ADMIN)",
         newSiteCommand},
        {"--ticket",
         {{"TICKET1"}},
         {{"--pdf", Need::Required}, {"--x", Need::Optional}},
         kOnSite,
         "print the ticket of that in-ticket number to a PDF file as that user (--x: the X format)",
         ticketPdfCommand},
        {"--report",
         {{"CODE"}},
         {{"--pdf", Need::OneOf},
          {"--csv", Need::OneOf},
          {"--xlsx", Need::OneOf},
          {"--from", Need::Optional},
          {"--to", Need::Optional},
          {"--set", Need::Optional}},
         kOnSite,
         "print a report to a PDF file (INPROC: the in-process report; COD..: a code table); --csv beside or "
         "instead of --pdf: a columnar report as CSV for programs; --xlsx: as a workbook for people; --from and --to: "
         "the dates (today by "
         "default); --set: a value of the WEIGHING REPORT dialog by its name (cComBeg=C001)",
         reportPdfCommand},
        {"--link-host",
         {},
         {},
         kOnSite,
         "host the site link on the modem port until interrupted, printing each status",
         linkHostCommand},
        {"--link-pull",
         {{"USER"}, {"-"}, {"FROM", Kind::Date}, {"TO", Kind::Date}, {"SELECTION"}, {"TEL", Kind::Text, true}},
         {},
         kOnSite,
         "pull from the host (USER: the user there, its password from TRUCKSCALE_REMOTE_PASSWORD or the "
         "terminal; SELECTION: nine characters, 1 for a wanted data set; no TEL: a direct cable); exit 0 when "
         "completed",
         linkPullCommand},
        {"--reindex", {}, {}, kOnSite, "FILE INDEX of every table (packs them)", maintCommand},
        {"--backup",
         {{"FROM", Kind::Date}, {"TO", Kind::Date}, {"OUT.dbf"}},
         {},
         kOnSite,
         "the completed weighings weighed out between the dates to a backup table (replaced)",
         maintCommand},
        {"--restore", {{"IN.dbf"}}, {}, kOnSite, "merge a weighing backup into the weighings", maintCommand},
        {"--audit-backup",
         {{"FROM", Kind::Date}, {"TO", Kind::Date}, {"OUT.txt"}},
         {},
         kOnSite,
         "write the audit records dated FROM to TO to OUT.txt as the audit backup",
         auditBackupCommand},
        {"--ship",
         {},
         {{"--once", Need::Optional}},
         kOnSite,
         "ship the weighings, audit trail and code tables to the head office database of [HeadOffice] until "
         "interrupted (--once: what is there, then exit 0 when the head office holds every record)",
         shipCommand},
    };
    return table;
}

// Exact-name linear search; nullptr when the argument is not an action.
const Action* actionOf(const std::string& name) {
    for (const Action& a : actions())
        if (name == a.name) return &a;
    return nullptr;
}

const Option* optionOf(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

const Takes* takesOf(const Action& a, const std::string& option) {
    for (const Takes& t : a.takes)
        if (option == t.option) return &t;
    return nullptr;
}

// --user goes with every on-site action without being listed in its takes.
bool goesWith(const Action& a, const std::string& option) {
    return takesOf(a, option) != nullptr || (a.onSite && option == "--user");
}

// "--pdf OUT.pdf", "--x".
std::string optionForm(const std::string& name) {
    const Option* o = optionOf(name);
    // An unknown name, or a flag whose value is empty, prints as the name alone.
    return o && *o->value ? name + " " + o->value : name;
}

// "FROM TO OUT.dbf", "USER PASSWORD FROM TO SELECTION [TEL]".
std::string argsForm(const Action& a) {
    std::string s;
    for (const Arg& g : a.args) {
        if (!s.empty()) s += ' ';
        s += g.optional ? "[" + std::string(g.name) + "]" : g.name;
    }
    return s;
}

// "--pdf OUT.pdf or --csv OUT.csv".
std::string oneOfForm(const Action& a, const char* joint) {
    std::string s;
    for (const Takes& t : a.takes) {
        if (t.need != Need::OneOf) continue;
        if (!s.empty()) s += joint;
        s += optionForm(t.option);
    }
    return s;
}

// The form of an action as pieces that are not broken across lines.
std::vector<std::string> formPieces(const Action& a) {
    std::vector<std::string> p{"truckscale"};
    if (a.onSite) p.push_back("[CONFIG]");
    p.push_back(a.name);
    for (const Arg& g : a.args) p.push_back(g.optional ? "[" + std::string(g.name) + "]" : g.name);
    // The OneOf options are printed as one group where the first of them stands, e.g. (--pdf
    // OUT.pdf | --csv OUT.csv | --xlsx OUT.xlsx) for --report.
    bool oneOfShown = false;
    for (const Takes& t : a.takes) {
        const Option* o = optionOf(t.option);
        if (t.need == Need::Required) p.push_back(optionForm(t.option));
        // A repeated option shows " ..." inside its brackets: [--set NAME=VALUE ...].
        if (t.need == Need::Optional) p.push_back("[" + optionForm(t.option) + (o && o->repeated ? " ..." : "") + "]");
        if (t.need == Need::OneOf && !oneOfShown) {
            p.push_back("(" + oneOfForm(a, " | ") + ")");
            oneOfShown = true;
        }
    }
    if (a.onSite) p.push_back(optionForm("--user"));
    return p;
}

constexpr std::size_t kWidth = 92;       // of a usage line
constexpr std::size_t kWhatColumn = 40;  // where what a form does begins
const std::string kIndent = "       ";   // under "usage: "

// `words` joined into lines of at most kWidth characters: the first from `column`
// (the caller has written that much), the others after `indent` spaces.
std::string wrapped(const std::vector<std::string>& words, std::size_t column, std::size_t indent) {
    std::string out;
    std::size_t at = column;
    bool first = true;
    for (const std::string& w : words) {
        // A word that would pass kWidth starts a new line after indent spaces; the first word
        // never wraps. Example: at column 88 a 4-character word needs 88+1+4=93 > 92, so it moves
        // down.
        if (!first && at + 1 + w.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            at = indent;
        } else if (!first) {
            out += ' ';
            ++at;
        }
        out += w;
        at += w.size();
        first = false;
    }
    return out;
}

// Splits on single spaces; a run of spaces yields no empty words, since a piece is kept only when
// to > from.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find(' ', from);
        if (to == std::string::npos) to = text.size();
        if (to > from) w.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return w;
}

// One form with what it does: the form from the indent, what it does from kWhatColumn on
// the same line when the form leaves room, else on the next.
std::string formLine(const std::string& lead, const std::vector<std::string>& form, const std::string& what) {
    // Continuation lines start at column 18, under the word that follows "usage: truckscale ".
    std::string out = lead + wrapped(form, lead.size(), kIndent.size() + 11);
    // The column reached is measured on the form's last line only.
    const std::size_t lastLine = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
    const std::size_t used = out.size() - lastLine;
    // At least two spaces must separate form and text: a form ending at column 38 is padded to 40,
    // one ending at 39 puts the text on the next line.
    if (used + 2 <= kWhatColumn)
        out += std::string(kWhatColumn - used, ' ');
    else
        out += "\n" + std::string(kWhatColumn, ' ');
    return out + wrapped(words(what), kWhatColumn, kWhatColumn) + "\n";
}

// Takes the values of `arg` at args[i] (moving i past them): at most `most`, while they
// do not begin with "--".
std::vector<std::string> takeValues(const std::vector<std::string>& args, std::size_t& i, std::size_t most) {
    std::vector<std::string> values;
    while (values.size() < most && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) values.push_back(args[++i]);
    return values;
}

// Reads the arguments into `c`; false with c.error set at the first wrong one.
bool readArguments(const std::vector<std::string>& args, CommandLine& c) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isHelp(a)) continue;
        if (const Action* action = actionOf(a)) {
            if (!c.action.empty()) {
                c.error = c.action == a ? a + ": given twice" : a + ": does not go with " + c.action;
                return false;
            }
            // least counts the non-optional values: five of six for --link-pull, so TEL may be
            // left out.
            const std::size_t least = static_cast<std::size_t>(
                std::count_if(action->args.begin(), action->args.end(), [](const Arg& g) { return !g.optional; }));
            c.action = a;
            // Values are taken greedily up to the action's count, so a further bare argument falls
            // through to the CONFIG branch.
            c.values = takeValues(args, i, action->args.size());
            if (c.values.size() < least) {
                c.error = a + ": needs " + argsForm(*action);
                return false;
            }
        } else if (const Option* option = optionOf(a)) {
            if (c.has(a) && !option->repeated) {
                c.error = a + ": given twice";
                return false;
            }
            // A flag takes no value, so the argument after it is read by the next iteration.
            std::vector<std::string> values = takeValues(args, i, *option->value ? 1 : 0);
            // An empty argument, as "" from a shell, counts as a missing value.
            if (*option->value && (values.empty() || values[0].empty())) {
                c.error = a + ": needs " + option->value;
                return false;
            }
            // operator[] creates the entry even for a flag with no values, which is what has()
            // tests.
            auto& into = c.options[a];
            into.insert(into.end(), values.begin(), values.end());
        } else if (a.size() > 1 && a[0] == '-') {
            c.error = a + ": unknown option";
            return false;
        } else if (!c.config.empty()) {
            c.error = a + ": unexpected argument";
            return false;
        } else {
            // The first bare argument is CONFIG; a second one is refused above.
            c.config = a;
        }
    }
    return true;
}

// What the action's table row says of the line: the options of another action, the
// options it needs, its dates.
std::string refusal(const CommandLine& c) {
    const Action* action = actionOf(c.action);
    if (!action) {
        // No action and no options is the plain program start: no error.
        if (c.options.empty()) return {};
        // Options without an action are refused by naming the alphabetically first, as the
        // std::map orders them.
        return c.options.begin()->first + ": goes with an action";
    }
    if (!action->onSite && !c.config.empty()) return c.config + ": does not go with " + c.action;
    for (const auto& [option, values] : c.options)
        if (!goesWith(*action, option)) return option + ": does not go with " + c.action;
    for (const Takes& t : action->takes)
        if (t.need == Need::Required && !c.has(t.option)) return optionForm(t.option) + " is required";
    const std::string oneOf = oneOfForm(*action, " or ");
    // For --report without any of its three outputs this yields "--pdf OUT.pdf or --csv OUT.csv or
    // --xlsx OUT.xlsx is required".
    if (!oneOf.empty() && std::none_of(action->takes.begin(), action->takes.end(),
                                       [&](const Takes& t) { return t.need == Need::OneOf && c.has(t.option); }))
        return oneOf + " is required";
    if (action->onSite && !c.has("--user")) return userRequired();
    // values never outnumber args, since takeValues stops at args.size(); both bounds are kept
    // anyway.
    for (std::size_t i = 0; i < c.values.size() && i < action->args.size(); ++i)
        if (action->args[i].kind == Kind::Date && !xbase::dateArgument(c.values[i]))
            return valueRefusal(c.action, "not a date", c.values[i]);
    for (const auto& [option, values] : c.options) {
        const Option* o = optionOf(option);
        for (const std::string& v : values)
            if (o->kind == Kind::Date && !xbase::dateArgument(v)) return valueRefusal(option, "not a date", v);
    }
    return {};
}

}  // namespace

// For a repeated option the last value wins; a flag, whose list is empty, also gives "".
std::string CommandLine::value(const std::string& option) const {
    auto it = options.find(option);
    return it == options.end() || it->second.empty() ? std::string() : it->second.back();
}

// 0 when an optional value such as TEL was not given.
std::int32_t CommandLine::date(std::size_t i) const { return i < values.size() ? xbase::dateArgument(values[i]) : 0; }

std::int32_t CommandLine::date(const std::string& option) const {
    const std::string v = value(option);
    return v.empty() ? 0 : xbase::dateArgument(v);
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    // Any help flag makes the whole line a help request, even beside wrong arguments.
    if (std::any_of(args.begin(), args.end(), isHelp)) {
        c.action = "--help";
        return c;
    }
    // refusal runs only when reading succeeded, so error holds either the first reading error or
    // the first refusal.
    if (readArguments(args, c)) c.error = refusal(c);
    return c;
}

int runAction(const CommandLine& line) {
    const Action* action = actionOf(line.action);
    // A line whose action is not a table row, such as "" or "--help", gets a usage error with no
    // form instead of running.
    return action ? action->run(line) : usageError(line.action + ": unknown option");
}

std::string usageText() {
    // The plain program start comes first, then each table row in table order.
    std::string out = formLine("usage: ", {"truckscale", "[CONFIG]"},
                               "start on CONFIG (default TRUCK.INI here; \".ini\" is added to a name without a dot)");
    for (const Action& a : actions()) out += formLine(kIndent, formPieces(a), a.what);
    out +=
        "\n"
        "Dates (DATE, FROM, TO) are written dd/mm/yyyy, also d/m/yyyy or the eight digits\n"
        "ddmmyyyy; the year has its four digits (1/3/26 is refused, not guessed).\n"
        "The user's password comes from " +
        std::string(kPasswordVariable) +
        " or the terminal, never from the\n"
        "command line; the password at the host of --link-pull, given as -, comes from\n"
        "TRUCKSCALE_REMOTE_PASSWORD or the terminal.\n"
        "\n"
        "Exit codes, the same for every action:\n"
        "  0  done\n"
        "  1  refused or failed (the system's message on stderr)\n"
        "  2  wrong usage: a missing or unknown option, an option of another action, a bad\n"
        "     value (nothing was run)\n"
        "  3  nothing to print (a report; no file written)\n"
        "  4  busy: another station holds a table the action needs (nothing was changed):\n"
        "     run it again\n";
    return out;
}

std::string valueRefusal(const std::string& option, const std::string& what, const std::string& value) {
    return option + ": " + what + ": " + value;
}

std::string userRequired() {
    return std::string("--user CODE is required; the password comes from ") + kPasswordVariable + " or the terminal";
}

// The form is printed only when action names a table row; 7 is the width of "usage: ", and
// continuation lines align as in the usage text.
int usageError(const std::string& why, const std::string& action) {
    std::fprintf(stderr, "truckscale: %s\n", why.c_str());
    if (const Action* a = actionOf(action))
        std::fprintf(stderr, "usage: %s\n", wrapped(formPieces(*a), 7, kIndent.size() + 11).c_str());
    std::fputs("truckscale --help gives every action, the dates and the exit codes\n", stderr);
    return core::kExitUsage;
}

}  // namespace app
