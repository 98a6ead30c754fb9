#include "app/LinkCommand.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/CommandUser.h"
#include "app/ConsoleUi.h"
#include "app/SiteAction.h"
#include "core/ExitCodes.h"
#include "core/Rights.h"
#include "link/HostSession.h"
#include "link/LinkTexts.h"
#include "link/PullSession.h"
#include "xbase/Cp874.h"
#include "xbase/Text.h"

namespace app {

namespace {

void printLine(std::string_view text) {
    std::printf("%s\n", xbase::cp874ToUtf8(text).c_str());
    std::fflush(stdout);
}

// The pull's own messages ("RECEIVE:<< COMPLETED >>", "PULLING INCOMPLETED !", ...) are its
// result and go to stdout with the wait-window texts; every other message (a table that
// will not open) goes to stderr as for any action.
class PullConsoleUi final : public ports::Ui {
public:
    void message(std::string_view title, std::string_view text, ports::MsgKind kind) override {
        if (title == datalink::kRemoteTitle)
            printLine(text);
        else
            console_.message(title, text, kind);
    }
    bool yesNo(std::string_view title, std::string_view text) override { return console_.yesNo(title, text); }
    void beep() override {}

private:
    ConsoleUi console_;
};

// Set by SIGINT or SIGTERM; hosting ends after the tick under way. A second signal ends
// the program at once (the host only reads its tables).
std::atomic<bool> gInterrupted{false};

void onInterrupt(int) { gInterrupted = true; }

void catchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int linkHostCommand(const CommandLine& line) {
    return runOnSite(line, [&line](core::Context& cx) {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightModemHosting)) return core::kExitFailed;
        datalink::HostSession host(cx, cx.serial);
        // Each tick sets its status again: a line is printed when the status changes.
        host.onStatus = [last = std::string()](const std::string& status) mutable {
            if (status == last) return;
            last = status;
            printLine(status);
        };
        host.onError = [](const std::exception& e) { std::fprintf(stderr, "truckscale: %s\n", e.what()); };
        catchInterrupts();
        return host.FSERVER(gInterrupted) ? core::kExitDone : core::kExitFailed;
    });
}

int linkPullCommand(const CommandLine& line) {
    auto refused = [&line](const std::string& what, const std::string& value) {
        return usageError(valueRefusal(line.action, what, value), line.action);
    };
    datalink::PullEntry entry;
    // As the dialog's fields take them: upper case, six characters at most.
    entry.user = xbase::upperAscii(line.values[0]);
    const bool passwordElsewhere = line.values[1] == "-";
    if (!passwordElsewhere) entry.password = xbase::upperAscii(line.values[1]);
    if (entry.user.size() > 6) return refused("USER has six characters at most", line.values[0]);
    if (entry.password.size() > 6) return refused("PASSWORD has six characters at most", line.values[1]);
    entry.start = line.date(2);
    entry.stop = line.date(3);
    const std::string& selection = line.values[4];
    if (selection.size() > entry.boxes.size()) return refused("SELECTION has nine characters at most", selection);
    for (std::size_t i = 0; i < entry.boxes.size(); ++i) {
        const char c = i < selection.size() ? selection[i] : ' ';
        if (c != '1' && c != ' ' && c != '0')
            return refused("SELECTION holds 1 for a wanted data set, a blank or 0 for not", selection);
        entry.boxes[i] = c == '1';
    }
    if (line.values.size() > 5) entry.telephone = line.values[5];
    if (entry.telephone.size() > 15) return refused("TEL has fifteen characters at most", entry.telephone);

    PullConsoleUi ui;
    return runOnSite(line, ui, [&](core::Context& cx) {
        if (!logInCommandUser(cx, line) || !commandRight(cx, core::kRightModemRemote)) return core::kExitFailed;
        if (passwordElsewhere) {
            std::optional<std::string> password;
            if (const char* p = std::getenv(kRemotePasswordVariable))
                password = std::string(p);
            else
                password = askPassword("Password for " + entry.user + " at the host: ");
            if (!password) {
                std::fprintf(stderr, "truckscale: no password for %s at the host: set %s or run on a terminal\n",
                             entry.user.c_str(), kRemotePasswordVariable);
                return core::kExitFailed;
            }
            entry.password = xbase::upperAscii(*password);
            // Not shown: it was kept off the command line.
            if (entry.password.size() > 6) {
                std::fprintf(stderr, "truckscale: the password at the host has six characters at most\n");
                return core::kExitFailed;
            }
        }
        datalink::PullSession session(cx, cx.serial);
        session.onWait = [](const std::string& text) { printLine(text); };
        session.onError = [](const std::exception& e) { std::fprintf(stderr, "truckscale: %s\n", e.what()); };
        datalink::FCLIENT_OK(cx, session, entry, [](const std::function<void()>& call) {
            printLine(datalink::kDataPulling);
            call();
        });
        return session.message() == datalink::kPullCompleted ? core::kExitDone : core::kExitFailed;
    });
}

}  // namespace app
