#pragma once
// Programs a test runs: a child process with its standard output on a pipe (and, when
// asked, its standard input), read line by line with time limits; and a shell command run
// to its end with its output captured. A child still running when the test ends is
// stopped (SIGTERM, then SIGKILL after 2 s) and reaped.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
    std::string output;  // standard output (and whatever the command redirects to it)
    int status = -1;     // the exit code, or 128 + the signal that ended it
};

// Runs `command` through /bin/sh and waits for it.
CommandResult runCommand(const std::string& command);

// Runs `work(0)` to `work(n - 1)` at once, each in a child process of its own (a fork of
// this one, for stations that share no memory), and waits for them all: true when every
// one returned true.
bool runForked(int n, const std::function<bool(int)>& work);

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, bool pipeInput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Standard input (when piped).
    void write(const std::string& bytes);
    void closeInput();

    // The next line of output without its newline; nothing at the end of the output or
    // when no line comes within `seconds`.
    std::optional<std::string> readLine(double seconds = 30);
    // The next line that begins with `prefix`; "" when none comes in time.
    std::string waitFor(const std::string& prefix, double seconds = 5);
    // Every remaining line until the program closes its output (or `seconds` pass).
    std::vector<std::string> readAll(double seconds = 60);

    void kill(int signal);
    // Waits for the program to end: its exit code, or 128 + the signal that ended it.
    int wait();
    // readAll() into `lines`, then wait().
    int finish(std::vector<std::string>& lines, double seconds = 60);

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    bool eof_ = false, reaped_ = false;
    int status_ = -1;
    std::string buf_;
};

}  // namespace testsupport
