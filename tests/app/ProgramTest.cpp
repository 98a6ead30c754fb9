// The program as a shell runs it: help and argument errors need no display, and a start
// in a folder with no site writes TRUCK.INI there as ever but says on stderr that no site
// is here and how to make one.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

using testsupport::runCommand;
using testsupport::TempDir;

const std::string kProgram = std::string(TS_BINARY_DIR) + "/app/truckscale";

// Runs the program with no display of any kind; stdout and stderr kept apart.
struct Outcome {
    int rc;
    std::string out, err;
};
Outcome noDisplay(const TempDir& dir, const std::string& args) {
    const std::string err = dir.file("stderr.txt");
    testsupport::CommandResult r = runCommand("cd '" + dir.path() +
                                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                              "-u XDG_RUNTIME_DIR '" +
                                              kProgram + "' " + args + " 2>'" + err + "'");
    return {r.status, r.output, TempDir::read(err)};
}

TEST(ProgramTest, HelpAndArgumentErrorsNeedNoDisplay) {
    TempDir dir("ts-program");
    Outcome help = noDisplay(dir, "--help");
    EXPECT_EQ(help.rc, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: truckscale [CONFIG]", 0), 0u) << help.out;
    EXPECT_EQ(noDisplay(dir, "-h").out, help.out);

    const struct {
        const char* args;
        const char* why;
    } errors[] = {
        {"--bogus", "truckscale: --bogus: unknown option\n"},
        {"--ticket", "truckscale: --ticket: needs TICKET1\nusage: truckscale [CONFIG] --ticket TICKET1"},
        {"a.ini b.ini", "truckscale: b.ini: unexpected argument\n"},
        {"--pdf x.pdf", "truckscale: --pdf: goes with an action\n"},
        {"--new-site a --ticket 1", "truckscale: --ticket: does not go with --new-site\n"},
        {"--reindex --reindex --user A", "truckscale: --reindex: given twice\n"},
        {"--report R --pdf a.pdf --pdf b.pdf --user A", "truckscale: --pdf: given twice\n"},
    };
    for (const auto& e : errors) {
        Outcome r = noDisplay(dir, e.args);
        EXPECT_EQ(r.rc, 2) << e.args;
        EXPECT_EQ(r.err.rfind(e.why, 0), 0u) << e.args << ": " << r.err;
        EXPECT_NE(r.err.find("truckscale --help gives every action"), std::string::npos) << e.args;
        EXPECT_TRUE(r.out.empty()) << e.args;
    }
    // The usage says how dates are written and the exit codes of every action.
    for (const char* part : {"dd/mm/yyyy, also d/m/yyyy or the eight digits", "  2  wrong usage", "  4  busy"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    // The password at the host is never shown on the command line, only its "-".
    EXPECT_NE(help.out.find("--link-pull USER - FROM TO SELECTION [TEL]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("TRUCKSCALE_REMOTE_PASSWORD"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("PASSWORD FROM"), std::string::npos) << help.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("TRUCK.INI"))) << "help and errors read no site";
}

TEST(ProgramTest, AFolderWithoutASiteIsToldOnStderr) {
    TempDir dir("ts-nosite");
    // On the offscreen platform the log-in dialog waits for an operator: the test reads
    // what the program says before it, then stops it.
    testsupport::ChildProcess p(
        {"/bin/sh", "-c",
         "cd '" + dir.path() + "' && TRUCKSCALE_NO_SOUND=1 QT_QPA_PLATFORM=offscreen exec '" + kProgram + "' 2>&1"});
    ASSERT_TRUE(p.started());
    const std::string folder = std::filesystem::path(dir.path()).lexically_normal().string();
    EXPECT_EQ(p.waitFor("truckscale: no site", 20), "truckscale: no site in " + folder + ": it has no Userlist.dbf");
    EXPECT_EQ(p.waitFor("truckscale: ", 5),
              "truckscale: make one with: truckscale --new-site DIR, then start it with: truckscale DIR/TRUCK.INI");
    p.kill(SIGTERM);
    p.wait();
    // What the system writes on a first start is written all the same.
    EXPECT_NE(TempDir::read(dir.file("TRUCK.INI")).find("[Condition]"), std::string::npos);
}

// A new site says what to do next: the indicator, the printer queues, the first log-in,
// and CANCEL in the weight dialog (already set on a demo site).
TEST(ProgramTest, ANewSitePrintsTheNextSteps) {
    TempDir dir("ts-newsite-steps");
    for (bool demo : {false, true}) {
        const std::string site = dir.file(demo ? "demo" : "plain");
        testsupport::CommandResult r =
            testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + kProgram +
                                    "' --new-site '" + site + "'" + (demo ? " --demo" : "") + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string ini = std::filesystem::path(site + "/TRUCK.INI").lexically_normal().string();
        for (const std::string& part : {std::string("Next steps:"), "in " + ini + " set [Ports] COM1=",
                                        std::string("queues named TICKET and REPORT"), std::string("lpadmin -p TICKET"),
                                        std::string("Log in as ADMIN"), std::string("[Comm] Exit=1")})
            EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
        EXPECT_EQ(r.output.find("(set on this demo site)") != std::string::npos, demo) << r.output;
    }
}

}  // namespace
