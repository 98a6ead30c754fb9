// tsdb scale-test: reads the configured scale from the command line with the same reading
// session as the weight-reading dialog, so an installer can check an indicator's settings.
// Output, one line per reading cycle: weight<TAB>state; then on an accepted weight
// ACCEPTED<TAB>weight<TAB>scale number (exit 0), on signal loss SIGNAL LOST (exit 2), when
// the port cannot be opened PORT ERROR (exit 3).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "Commands.h"
#include "core/ConfigFile.h"
#include "platform/SystemPortFactory.h"
#include "ports/Clock.h"
#include "ports/Profile.h"
#include "ports/Sound.h"
#include "scale/ReadingSession.h"
#include "scale/ScaleSettings.h"

namespace tsdb {

namespace {

int usageError(const std::string& msg) {
    std::fprintf(stderr, "tsdb scale-test: %s\n", msg.c_str());
    return 1;
}

}  // namespace

int runScaleTest(const Args& args) {
    std::string ini = "./TRUCK.INI";
    std::optional<char> scaleChar;
    long maxCycles = 0;  // 0: until accepted or lost
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--ini" || a == "--scale" || a == "--cycles") && i + 1 >= args.size())
            return usageError(a + " needs a value");
        if (a == "--ini") {
            ini = ports::Profile::pathFromArgument(args[++i]);
        } else if (a == "--scale") {
            const std::string& c = args[++i];
            if (c.size() != 1 || std::string_view("+1234").find(c[0]) == std::string_view::npos)
                return usageError("--scale takes 1, 2, 3, 4 or +");
            scaleChar = c[0];
        } else if (a == "--cycles") {
            char* end = nullptr;
            maxCycles = std::strtol(args[++i].c_str(), &end, 10);
            if (*end || maxCycles < 1) return usageError("--cycles takes a count of 1 or more");
        } else {
            return usageError("unknown argument " + a);
        }
    }

    ports::Profile profile(ini);
    std::map<std::string, std::string, std::less<>> vars;
    for (auto& v : core::readConfigFile(profile)) vars[v.variable] = v.text;
    const scale::ScaleSettings settings = scale::ScaleSettings::fromVariables([&](std::string_view name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    });

    platform::SystemPortFactory ports(settings.devices);
    ports::SystemClock clock;
    ports::RecordingSound sound;  // no beeps on the command line
    scale::ReadingSession session(settings, {ports, clock, sound});
    session.open(scaleChar);
    if (session.asksForScale()) return usageError("\"Default\" asks the operator for the scale: give --scale 1-4 or +");
    if (session.portFailed()) {
        std::printf("PORT ERROR\n");
        return 3;
    }
    for (long cycle = 1;; ++cycle) {
        clock.sleepMs(session.timerMs());
        session.RCOMM();
        if (session.state() == scale::ReadingState::NoSignal) {
            std::printf("SIGNAL LOST\n");
            return 2;
        }
        std::printf("%lld\t%d\n", static_cast<long long>(session.weight()), static_cast<int>(session.state()));
        if (session.LEXIT()) {
            std::printf("ACCEPTED\t%lld\t%d\n", static_cast<long long>(session.weight()), session.scaleNumber());
            return 0;
        }
        std::fflush(stdout);
        if (maxCycles && cycle >= maxCycles) return 1;
    }
}

}  // namespace tsdb
