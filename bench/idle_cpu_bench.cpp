// The idle program's cost with an indicator streaming: the live weight (its timer, the port
// and its reader thread, the view on an offscreen window) against a pseudo-terminal fed at
// the full rate of a 9,600-baud line (960 bytes a second, frames back to back) by a child
// process, so that only this process's CPU time is counted. Prints each run's share of one
// core and the median; the target is under 2%.
//   idle_cpu_bench [SECONDS_PER_RUN=20] [RUNS=5]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "FrameEncoder.h"
#include "platform/SystemPortFactory.h"
#include "ports/Clock.h"
#include "scale/LiveWeightView.h"

namespace {

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The child: frames of `weight` (or a weight changing every frame) at 960 bytes a second.
[[noreturn]] void stream(int master, bool moving) {
    const scale::FrameFormat fmt;
    const double bytesPerSecond = 960;
    auto next = std::chrono::steady_clock::now();
    for (std::int64_t i = 0;; ++i) {
        const std::string f = scalesim::encodeFrame(moving ? 12000 + (i % 500) : 12340, fmt) + "\r";
        if (::write(master, f.data(), f.size()) < 0) ::_exit(0);
        next += std::chrono::microseconds(static_cast<long long>(f.size() * 1e6 / bytesPerSecond));
        std::this_thread::sleep_until(next);
    }
}

// One run: the share of one core, in percent; -1 when the live weight saw no weight.
double run(int seconds, bool moving) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    const std::string slave = ::ptsname(master);
    pid_t child = ::fork();
    if (child == 0) stream(master, moving);

    platform::SystemPortFactory serial({slave, "", "", ""});
    ports::SystemClock clock;
    scale::ScaleSettings settings;
    scale::LiveWeight live(settings, serial, clock);
    scale::LiveWeightFeed feed(live);
    scale::LiveWeightView view(feed, 56);
    view.show();
    feed.start();
    // The first second settles (the port opens, the first frames come).
    QTimer::singleShot(1000, [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    QTimer::singleShot(seconds * 1000, [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool sawWeight = live.hasWeight();
    feed.stop();
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    ::close(master);
    return sawWeight ? 100.0 * cpu / wall : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QApplication app(argc, argv);
    int failed = 0;
    for (bool moving : {false, true}) {
        std::vector<double> shares;
        for (int i = 0; i < runs; ++i) {
            const double share = run(seconds, moving);
            if (share < 0) {
                std::printf("run %d: no weight seen\n", i + 1);
                ++failed;
                continue;
            }
            shares.push_back(share);
            std::printf("%s run %d: %.2f%% of one core\n", moving ? "moving" : "steady", i + 1, share);
        }
        if (shares.empty()) continue;
        std::sort(shares.begin(), shares.end());
        std::printf("%s weight, 9,600 baud streaming: median %.2f%% of one core over %d runs of %d s\n",
                    moving ? "moving" : "steady", shares[shares.size() / 2], static_cast<int>(shares.size()), seconds);
    }
    return failed == 0 ? 0 : 1;
}
