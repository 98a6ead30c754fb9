// modem-sim: two Hayes modems and the line between them, on two pseudo-terminals. The
// program of one site opens side A, the program of the other side B; each talks AT
// commands to its modem, one dials (ATDT), the other rings and answers (ATA), and once
// connected the bytes go across, as fast as the line allows. Faults on request: busy, no
// carrier, a byte changed in transit, the line cut or the carrier dropped.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ModemSim.h"

namespace {

// Set by SIGINT or SIGTERM, by the loop thread when run() returns, and by main on its way out; the
// stdin loop and run() both watch it.
std::atomic<bool> gStop{false};
// Only stores to the atomic, which is all this handler needs to do.
void onSignal(int) { gStop = true; }

// Printed by --help, followed by ModemPair::kCommands.
const char* kUsage =
    "usage: modem-sim [OPTIONS]\n"
    "Two modems on two pseudo-terminals. The first two lines of standard output are\n"
    "\"A <path>\" and \"B <path>\": put them in TRUCK.INI [Ports] of the two sites (the\n"
    "[Comm] Modem port). Then each command is acknowledged with \"ok ...\" or \"error ...\"\n"
    "and, with --events, each event is shown as \"event <what>\".\n"
    "\n"
    "Options:\n"
    "  --rate N          bytes per second per direction once connected (default 0: no\n"
    "                    limit; 960 is a 9,600-baud line)\n"
    "  --answer WHAT     connect (default), busy, nocarrier or noanswer: how calls end\n"
    "                    up (noanswer: the far end never rings; the caller times out)\n"
    "  --ring-ms N       between two RINGs (default 2000)\n"
    "  --rings N         RINGs before a caller gets NO CARRIER (default 8)\n"
    "  --guard-ms N      silence around +++ (default 500)\n"
    "  --no-echo         modems do not echo commands (default: they do, as after ATZ)\n"
    "  --corrupt S:N     change the Nth data byte side S (A or B) sends in the next call\n"
    "  --cut S:N         the line goes silent after the Nth data byte from side S\n"
    "  --link-a PATH     also make PATH a symbolic link to side A (--link-b for B)\n"
    "  --events          print each event\n"
    "  --help            this text\n"
    "\n";

// Exit status 2 is used for every option and setup error.
[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "modem-sim: %s\n", msg.c_str());
    std::exit(2);
}

}  // namespace

// Options build the Settings directly. --answer, --corrupt and --cut become control commands
// instead; they run after open(), and any reply that does not start with "ok" ends the program.
int main(int argc, char** argv) {
    modemsim::Settings set;
    std::string linkA, linkB;
    std::vector<std::string> startCommands;
    bool events = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, or dies if there is none.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        // Rejects an empty value, trailing characters and negatives. Example: "--ring-ms 1500"
        // gives 1500, which is then stored as 1.5 s.
        auto number = [&]() -> double {
            std::string v = value();
            char* end = nullptr;
            double n = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || n < 0) die(a + " needs a number");
            return n;
        };
        // "A:500" becomes "corrupt A 500". The side and the count are checked only by the command
        // itself when it runs at start.
        auto sideCount = [&](const char* verb) {
            std::string v = value();
            auto colon = v.find(':');
            if (colon == std::string::npos) die(a + " needs SIDE:N, e.g. A:500");
            startCommands.push_back(std::string(verb) + " " + v.substr(0, colon) + " " + v.substr(colon + 1));
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(modemsim::ModemPair::kCommands, stdout);
            return 0;
        } else if (a == "--rate")
            set.bytesPerSecond = number();
        else if (a == "--answer")
            startCommands.push_back("answer " + value());
        else if (a == "--ring-ms")
            set.ringInterval = number() / 1000;
        else if (a == "--rings")
            set.noAnswerRings = static_cast<int>(number());
        else if (a == "--guard-ms")
            set.guardTime = number() / 1000;
        else if (a == "--no-echo")
            set.echo = false;
        else if (a == "--corrupt")
            sideCount("corrupt");
        else if (a == "--cut")
            sideCount("cut");
        else if (a == "--link-a")
            linkA = value();
        else if (a == "--link-b")
            linkB = value();
        else if (a == "--events")
            events = true;
        else
            die("unknown option " + a + " (see --help)");
    }

    // The handler is installed before the loop thread exists. sa is zeroed, so no SA_RESTART flag
    // is set.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    modemsim::ModemSim sim(set);
    if (!sim.open()) die(sim.error());
    // These run before the loop thread starts; the wake-ups they write are drained by run()'s
    // first poll.
    for (const std::string& c : startCommands) {
        std::string ack = sim.command(c);
        if (ack.rfind("ok", 0) != 0) die(ack);
    }
    // Anything already at the link path is removed first. A failed symlink ends the program.
    auto link = [](const std::string& to, const std::string& path) {
        if (to.empty()) return;
        ::unlink(to.c_str());
        if (::symlink(path.c_str(), to.c_str()) != 0) die("cannot make the link " + to);
    };
    link(linkA, sim.path(0));
    link(linkB, sim.path(1));
    // These two lines always come first on standard output and are flushed at once, so a script
    // can read the paths before any ack.
    std::printf("A %s\nB %s\n", sim.path(0).c_str(), sim.path(1).c_str());
    std::fflush(stdout);
    // onEvent is set before the loop thread starts, so the thread never sees it change.
    if (events)
        sim.onEvent = [](const std::string& e) {
            std::printf("event %s\n", e.c_str());
            std::fflush(stdout);
        };

    // Setting gStop when run() returns, whether after a quit command or a poll failure, also ends
    // the stdin loop below.
    std::thread loop([&] {
        sim.run(gStop);
        gStop = true;
    });
    std::string buf;
    while (!gStop) {
        pollfd p{0, POLLIN, 0};
        // The 100 ms poll is what lets this loop notice gStop when standard input is quiet.
        if (::poll(&p, 1, 100) != 1) continue;
        char chunk[1024];
        ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            // No more commands: run on until stopped by a signal.
            while (!gStop) ::usleep(100000);
            break;
        }
        buf.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        // Runs each complete line; a partial line stays in buf until its newline arrives.
        while ((nl = buf.find('\n')) != std::string::npos) {
            std::string ack = sim.command(buf.substr(0, nl));
            buf.erase(0, nl + 1);
            std::printf("%s\n", ack.c_str());
            std::fflush(stdout);
        }
    }
    gStop = true;
    // The links are removed only after the loop thread has finished.
    loop.join();
    if (!linkA.empty()) ::unlink(linkA.c_str());
    if (!linkB.empty()) ::unlink(linkB.c_str());
    return 0;
}
