/*
 * Looks up tsdb's first argument in the command table and runs that command with the arguments
 * after it, returning the command's exit code. With no argument, or with help or --help, it prints
 * every command's usage instead.
 */
#include <cstdio>
#include <cstring>

#include "BenchCommand.h"
#include "Commands.h"
#include "TableCommands.h"

namespace tsdb {

extern const char* const kEvalUsage;  // EvalCommand.cpp
int runEval(const Args& args);
int runScaleTest(const Args& args);  // ScaleTestCommand.cpp

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"info", "T", runInfo},
        {"dump", "T [--order I]", runDump},
        {"index", "T I KEY", runIndex},
        {"seek", "T I KEY [--soft]", runSeek},
        {"check", "T I...", runCheck},
        {"repair", "T", runRepair},
        {"bench", "[--records N] [--dir D] [--steps NAME,...]", runBench},
        {"eval", kEvalUsage, runEval},
        {"scale-test", "[--ini PATH] [--scale 1|2|3|4|+] [--cycles N]", runScaleTest},
    };
    return all;
}

}  // namespace tsdb

static void usage() {
    std::fprintf(stderr, "usage: tsdb COMMAND [ARGS]\n");
    for (const auto& c : tsdb::commands()) std::fprintf(stderr, "  tsdb %s %s\n", c.name, c.usage);
}

int main(int argc, char** argv) {
    // A missing command exits with 2; an explicit help request exits with 0.
    if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help")) {
        usage();
        return argc < 2 ? 2 : 0;
    }
    for (const auto& c : tsdb::commands()) {
        // The first command whose name matches is run; its Args leave out the program name and the
        // command name.
        if (!std::strcmp(argv[1], c.name)) return c.run(tsdb::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "tsdb: unknown command '%s'\n", argv[1]);
    usage();
    return 2;
}
