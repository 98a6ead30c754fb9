#include "app/CommandUser.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "core/Login.h"
#include "core/Rights.h"

namespace app {

// The echo goes off before the prompt shows, and without flushing the input: what is
// typed as soon as the prompt is seen must not be thrown away (the command would then
// wait for ever).
std::optional<std::string> askPassword(const std::string& prompt) {
    if (!::isatty(STDIN_FILENO)) return std::nullopt;
    termios old{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios noEcho = old;
        noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    }
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    std::string typed;
    std::getline(std::cin, typed);
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputc('\n', stderr);
    return typed;
}

bool logInCommandUser(core::Context& cx, const CommandLine& line) {
    const std::string user = line.value("--user");
    std::optional<std::string> password;
    if (const char* p = std::getenv(kPasswordVariable))
        password = std::string(p);
    else
        password = askPassword("Password for " + user + ": ");
    if (!password) {
        std::fprintf(stderr, "truckscale: no password for %s: set %s or run on a terminal\n", user.c_str(),
                     kPasswordVariable);
        return false;
    }
    if (core::USERCHK(cx, core::entryField(user), core::entryField(*password))) return true;
    std::fprintf(stderr, "%s\n", std::string(core::kIncorrectLogin).c_str());
    return false;
}

bool commandRight(core::Context& cx, int position) {
    if (core::hasRight(cx.text("CTRUSTEE"), position)) return true;
    std::fprintf(stderr, "%s\n", std::string(core::kNoAuthority).c_str());
    return false;
}

}  // namespace app
