/*
 * Starts child processes for tests with posix_spawn, with standard output (and optionally standard
 * input) on close-on-exec pipes. Output is gathered into a line buffer by poll and read under a
 * deadline. readLine is the one reader: waitFor and readAll call it in a loop under their own
 * overall deadline, and finish drains the output before it calls wait. The exit status is cached
 * once the child is reaped. The destructor closes input, sends SIGTERM, and sends SIGKILL if the
 * child is still there.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Folds a wait status into one number: the exit code, or 128 plus the signal, so SIGKILL (9) gives
// 137.
int statusOf(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

}  // namespace

bool runForked(int n, const std::function<bool(int)>& work) {
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        // The child runs work(i) and leaves by _exit, so it skips the exit handlers and stdio
        // flushes it inherited through the fork.
        if (pid == 0) ::_exit(work(i) ? 0 : 1);
        if (pid > 0) children.push_back(pid);
    }
    // A failed fork leaves fewer children, which already makes the result false; every child that
    // did start is still waited for.
    bool ok = static_cast<int>(children.size()) == n;
    for (pid_t pid : children) {
        int status = 0;
        // ok comes last in the chain so that every child is reaped even after a failure; a child
        // ended by a signal counts as failed.
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    r.status = statusOf(::pclose(p));
    return r;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool pipeInput) {
    // in stays {-1, -1} when not piped, so stdin_ stays -1 and write() does nothing.
    int out[2], in[2] = {-1, -1};
    // If a pipe cannot be made, pid_ stays -1 and started() is false.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (pipeInput && ::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The pipes are close-on-exec; dup2 onto descriptor 1 (and 0) gives the child copies without
    // that flag, while the original ends close at exec.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (pipeInput) posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is taken as a path: posix_spawn does not search PATH.
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    stdout_ = out[0];
    if (pipeInput) {
        ::close(in[0]);
        stdin_ = in[1];
    }
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGTERM);
        // Waits up to 200 × 10 ms = 2 s for the child to end after SIGTERM.
        for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    if (stdout_ >= 0) ::close(stdout_);
}

void ChildProcess::write(const std::string& bytes) {
    if (stdin_ >= 0) (void)!::write(stdin_, bytes.data(), bytes.size());
}

void ChildProcess::closeInput() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
}

std::optional<std::string> ChildProcess::readLine(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::size_t nl = buf_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buf_.substr(0, nl);
            buf_.erase(0, nl + 1);
            return line;
        }
        // Lines already buffered come out first, even past the deadline or after end of file; only
        // then do time left and eof_ decide.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (eof_ || left.count() <= 0 || stdout_ < 0) return std::nullopt;
        pollfd p{stdout_, POLLIN, 0};
        // A poll timeout or interruption goes back to the top, where the recomputed time left ends
        // the loop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::read(stdout_, chunk, sizeof chunk);
        // Zero bytes (end of file) and a read error both mark the output as ended.
        if (n <= 0)
            eof_ = true;
        else
            buf_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ChildProcess::waitFor(const std::string& prefix, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        // Every line read shares one overall deadline; lines that do not start with prefix are
        // dropped. rfind(prefix, 0) == 0 is a starts-with test.
        std::optional<std::string> l = readLine(left > 0 ? left : 0);
        if (!l) return "";
        if (l->rfind(prefix, 0) == 0) return *l;
    }
}

std::vector<std::string> ChildProcess::readAll(double seconds) {
    std::vector<std::string> lines;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        std::optional<std::string> l = readLine(left);
        if (!l) break;
        lines.push_back(*l);
    }
    return lines;
}

void ChildProcess::kill(int signal) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

// Returns -1 if the child never started; the cached status lets later calls, and the destructor,
// skip a second waitpid.
int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
        int st = 0;
        ::waitpid(pid_, &st, 0);
        reaped_ = true;
        status_ = statusOf(st);
    }
    return status_;
}

int ChildProcess::finish(std::vector<std::string>& lines, double seconds) {
    for (std::string& l : readAll(seconds)) lines.push_back(std::move(l));
    return wait();
}

}  // namespace testsupport
