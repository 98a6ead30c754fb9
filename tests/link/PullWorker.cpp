// A caller in a process of its own, for the tests that kill one in the middle of a pull:
// link_pull_worker TRUCK.INI DEVICE USER PASSWORD FIRST LAST SELECTION
// pulls over DEVICE (as the site's COM port of the modem) with no telephone number. It
// prints "pid <its process id>" first, then "wait <text>" for each wait-window text and
// "message <text>" at the end. Exit code 0 when the pull completed.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "WorkerSite.h"
#include "link/PullSession.h"
#include "platform/SystemPortFactory.h"
#include "xbase/Dates.h"

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: link_pull_worker TRUCK.INI DEVICE USER PASSWORD FIRST LAST SELECTION\n");
        return 2;
    }
    std::printf("pid %d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    linktest::WorkerSite site(argv[1]);
    core::Context& cx = site.cx;
    std::array<std::string, 4> devices;
    devices.at(static_cast<std::size_t>(std::stoi(cx.variableText("TMPORT")) - 1)) = argv[2];
    platform::SystemPortFactory ports(devices);
    datalink::PullSession pull(cx, ports);
    pull.onWait = [](const std::string& t) {
        std::printf("wait %s\n", t.c_str());
        std::fflush(stdout);
    };
    const bool ok = pull.FILEPULL({argv[3], argv[4], xbase::ctod(argv[5], "dd/mm/yyyy", 1900),
                                   xbase::ctod(argv[6], "dd/mm/yyyy", 1900), argv[7], ""});
    std::printf("message %s\n", pull.message().c_str());
    return ok ? 0 : 1;
}
