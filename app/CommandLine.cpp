#include "app/CommandLine.h"

#include <cstdio>

#include <cstddef>

namespace app {

namespace {

struct OptionSpec {
    const char* name;
    int minValues;
    int maxValues;  // values are taken while they do not start with "--"
    bool action;
};

// Every option the program knows.
constexpr OptionSpec kOptions[] = {
    {"--help", 0, 0, true},   {"-h", 0, 0, true},          {"--new-site", 1, 1, true},     {"--ticket", 1, 1, true},
    {"--demo", 0, 0, false},  {"--pdf", 1, 1, false},      {"--x", 0, 0, false},           {"--user", 1, 1, false},
    {"--report", 1, 1, true}, {"--csv", 1, 1, false},      {"--from", 1, 1, false},        {"--to", 1, 1, false},
    {"--set", 1, 1, false},   {"--link-host", 0, 0, true}, {"--link-pull", 5, 6, true},    {"--reindex", 0, 0, true},
    {"--backup", 3, 3, true}, {"--restore", 1, 1, true},   {"--audit-backup", 3, 3, true},
};

const OptionSpec* specOf(const std::string& arg) {
    for (const OptionSpec& o : kOptions)
        if (arg == o.name) return &o;
    return nullptr;
}

}  // namespace

std::string CommandLine::value(const std::string& option) const {
    auto it = options.find(option);
    return it == options.end() || it->second.empty() ? std::string() : it->second.back();
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        const std::string& a = args[i];
        const OptionSpec* spec = specOf(a);
        if (!spec) {
            if (a.size() > 1 && a[0] == '-')
                c.error = "unknown option " + a;
            else if (!c.config.empty())
                c.error = "unexpected argument " + a;
            else
                c.config = a;
            continue;
        }
        std::vector<std::string> values;
        for (int n = 0; n < spec->maxValues && i + 1 < args.size(); ++n) {
            const std::string& next = args[i + 1];
            if (next.rfind("--", 0) == 0) break;
            values.push_back(next);
            ++i;
        }
        if (static_cast<int>(values.size()) < spec->minValues) {
            c.error = a + " needs " + std::to_string(spec->minValues) + (spec->minValues == 1 ? " value" : " values");
            break;
        }
        if (spec->action) {
            if (a == "-h") {
                c.action = "--help";
            } else if (!c.action.empty() && c.action != a) {
                c.error = "choose one of " + c.action + " and " + a;
                break;
            } else {
                c.action = a;
            }
            c.values = std::move(values);
        } else {
            auto& into = c.options[a];
            into.insert(into.end(), values.begin(), values.end());
        }
    }
    return c;
}

const char* usageText() {
    return "usage: truckscale [CONFIG]              start on CONFIG (default TRUCK.INI here;\n"
           "                                        \".ini\" is added to a name without a dot)\n"
           "       truckscale --new-site DIR [--demo]  create a site in DIR\n"
           "       truckscale [CONFIG] --ticket TICKET1 --pdf OUT.pdf [--x] --user CODE\n"
           "                                        print a ticket to a PDF file as that user\n"
           "       truckscale [CONFIG] --report CODE --pdf OUT.pdf --user CODE [--csv OUT.csv]\n"
           "                  [--from dd/mm/yyyy] [--to dd/mm/yyyy] [--set NAME=VALUE ...]\n"
           "                                        print a report to a PDF file (INPROC: the\n"
           "                                        in-process report; COD..: a code table);\n"
           "                                        --csv beside or instead of --pdf: a columnar\n"
           "                                        report as CSV for spreadsheets\n"
           "       truckscale [CONFIG] --link-host --user CODE\n"
           "                                        host the site link on the modem port until\n"
           "                                        interrupted, printing each status\n"
           "       truckscale [CONFIG] --link-pull USER PASSWORD FROM TO SELECTION [TEL] --user CODE\n"
           "                                        pull from the host (USER, PASSWORD: the user\n"
           "                                        there; dates dd/mm/yyyy; SELECTION: nine\n"
           "                                        characters, 1 for a wanted data set; no TEL:\n"
           "                                        a direct cable); exit 0 when completed\n"
           "       truckscale [CONFIG] --reindex --user CODE\n"
           "                                        FILE INDEX of every table (packs them)\n"
           "       truckscale [CONFIG] --backup dd/mm/yyyy dd/mm/yyyy OUT.dbf --user CODE\n"
           "                                        the completed weighings weighed out between\n"
           "                                        the dates to a backup table (replaced)\n"
           "       truckscale [CONFIG] --restore IN.dbf --user CODE\n"
           "                                        merge a weighing backup into the weighings\n"
           "       truckscale [CONFIG] --audit-backup FROM TO OUT.txt --user CODE\n"
           "                                        write the audit records dated FROM to TO\n"
           "                                        (dd/mm/yyyy) to OUT.txt as the audit backup\n"
           "       (the user's password comes from TRUCKSCALE_PASSWORD or the terminal)\n";
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "truckscale: %s\n%s", why.c_str(), usageText());
    return 2;
}

}  // namespace app
