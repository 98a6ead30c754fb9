// `tsdb eval` as installers and the acceptance checks call it: one line TYPE<TAB>text,
// errors on stderr with exit code 1.
#include <gtest/gtest.h>

#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Filled field by field by tsdb(). code stays -1 until the command's status is copied in, out
// holds the captured stdout, and err holds whatever the redirect file held.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Wraps the argument in single quotes for the shell and turns each embedded quote into '\''
// (close, escaped quote, reopen). For example, it's becomes 'it'\''s'. An expression with spaces,
// $, * or quotes then reaches tsdb eval as one unchanged argument.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Outcome tsdb(const std::vector<std::string>& args) {
    // One stderr file per call: ctest runs the cases of this file in parallel processes.
    char tmpl[] = "/tmp/tsdb-eval-err-XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file. The descriptor is closed at once because
    // the shell redirection below reopens the file by name.
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    std::string errFile = tmpl;
    std::string cmd = std::string(TS_BINARY_DIR) + "/tools/tsdb/tsdb eval";
    for (const auto& a : args) cmd += " " + quote(a);
    // CommandResult carries only output and status, so stderr goes to the temporary file and is
    // read back after the command ends.
    cmd += " 2>" + errFile;
    Outcome r;
    testsupport::CommandResult c = testsupport::runCommand(cmd);
    r.out = c.output;
    // The tests compare this directly with 0, 1 and 2.
    r.code = c.status;
    std::ifstream e(errFile, std::ios::binary);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    // Removed on every call, whatever the outcome, so parallel runs do not pile up files.
    std::remove(errFile.c_str());
    return r;
}

TEST(TsdbEval, PrintsOneLinePerType) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"\"AB\" + 'C'"}, "C\t\"ABC\"\n"},
        {{"STR(4/2)"}, "C\t\"         2\"\n"},
        {{"1/3"}, "N\t0.33\n"},
        {{"10 * 1.5"}, "N\t15.0\n"},
        {{"-5"}, "N\t-5\n"},
        {{"CTOD('05/03/24')"}, "D\t20240305\n"},
        {{"CTOD('')"}, "D\tEMPTY\n"},
        {{"\"ABC\" = \"A\""}, "L\t.T.\n"},
        {{"NIL"}, "U\tNIL\n"},
        {{"1/0"}, "N\t0\n"},
        {{"--set", "DATEFORMAT=yyyy-mm-dd", "DTOC(STOD('20220305'))"}, "C\t\"2022-03-05\"\n"},
        {{"--set", "CENTURY=OFF", "DTOC(STOD('20220305'))"}, "C\t\"05/03/22\"\n"},
        {{"--set", "EPOCH=1900", "YEAR(CTOD('01/01/24'))"}, "N\t1924\n"},
        {{"--set", "DECIMALS=4", "1/3"}, "N\t0.3333\n"},
        {{"--set", "FIXED=ON", "TRANSFORM(1234, '')"}, "C\t\"            1234\"\n"},
        {{"--set", "EXACT=ON", "\"ABC\" = \"A\""}, "L\t.F.\n"},
        {{"--var", "W1=31000", "--var", "w2=W1 - 18500", "ABS(W1-W2)"}, "N\t18500\n"},
        {{"BAHT(21)"}, "C\t\"\xC2\xD5\xE8\xCA\xD4\xBA\xE0\xCD\xE7\xB4\xBA\xD2\xB7\xB6\xE9\xC7\xB9\"\n"},  // CP874
                                                                                                          // bytes
    };
    // Each case is a separate process, so --set and --var affect only their own case. The expected
    // line includes the trailing newline. On failure the expression (the last argument) and stderr
    // are shown.
    for (const auto& c : cases) {
        Outcome r = tsdb(c.args);
        EXPECT_EQ(r.code, 0) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.line) << c.args.back();
    }
}

TEST(TsdbEval, ErrorsGoToStderrWithExitCodeOne) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"1 + NIL"}, "Error BASE/1081  Argument error: +\n"},
        {{"NOSUCHVAR"}, "Error BASE/1003  Variable does not exist: NOSUCHVAR\n"},
        {{"NOFUNC()"}, "Error BASE/1001  Undefined function: NOFUNC\n"},
        {{"1 +"}, "Error BASE/1449  Syntax error: &\n"},
        {{"--raise", "1/0"}, "Error BASE/1340  Zero divisor: /\n"},
        {{"--var", "X=1 +", "X"}, "Error BASE/1449  Syntax error: &\n"},
    };
    // An evaluation or syntax error must leave stdout empty and put exactly the message line on
    // stderr.
    for (const auto& c : cases) {
        Outcome r = tsdb(c.args);
        EXPECT_EQ(r.code, 1) << c.args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message) << c.args.back();
    }
}

TEST(TsdbEval, BadUsageIsExitCodeTwo) {
    // No expression, an unknown setting, a bad setting value, a --var without '=' and two
    // expressions. Only a non-empty stderr is checked, not its text.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--set", "COLOR=W/N", "1"}, {"--set", "EXACT=MAYBE", "1"}, {"--var", "NOEQUALS", "1"}, {"1", "2"}}) {
        Outcome r = tsdb(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

}  // namespace
