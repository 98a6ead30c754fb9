/*
 * Starts a program with posix_spawn, sends its standard output to a pipe that the parent reads
 * line by line against deadlines, and later reaps it for an exit status. Reads land in a buffer so
 * that partial chunks join into whole lines. End of output is seen once the child closes the
 * pipe's write end. The destructor kills and reaps a child not yet waited for, so a failing test
 * leaves no running process behind.
 */
#pragma once
// Runs a helper program with its stdout on a pipe, for the multi-process tests.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class ProcessRunner {
public:
    explicit ProcessRunner(const std::vector<std::string>& args) {
        int fds[2];
        // If the pipe cannot be made, pid_ stays -1, so started() reports false and wait() returns
        // -1.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child's stdout becomes the pipe's write end; dup2 clears close-on-exec only on
        // descriptor 1, so the child holds no other copy of the pipe.
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // argv[0] is used as a path, not searched for on PATH.
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~ProcessRunner() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    bool started() const { return pid_ > 0; }

    // The next line of output, or "" at end of output or after `timeout` seconds.
    std::string readLine(double timeout = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        for (;;) {
            auto nl = buf_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // An empty line from the program looks the same here as end of output or a timeout.
            if (left.count() <= 0 || eof_) return {};
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll loops back, and the deadline check above then ends
            // the call.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            // A read error is treated as end of output.
            if (n <= 0)
                eof_ = true;
            else
                buf_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Every remaining line until the program closes its output.
    std::vector<std::string> readAll(double timeout = 60) {
        std::vector<std::string> lines;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        for (;;) {
            double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            std::string l = readLine(left);
            // Empty lines are dropped; the loop stops at end of output with nothing buffered, or
            // at the deadline.
            if (l.empty() && eof_ && buf_.empty()) break;
            if (!l.empty()) lines.push_back(l);
        }
        return lines;
    }
    void kill(int sig) {
        if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
    }
    // The exit status (or 128 + signal).
    int wait() {
        if (pid_ <= 0) return -1;
        if (reaped_) return status_;
        int st = 0;
        ::waitpid(pid_, &st, 0);
        reaped_ = true;
        // Example: a child killed by SIGKILL (9) gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool eof_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string buf_;
};
