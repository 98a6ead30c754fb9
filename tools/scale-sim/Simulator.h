#pragma once
// The behaviour of the virtual indicator, apart from its I/O: what it sends at each frame
// tick, how it takes the commands typed on its standard input, and how it answers and
// records what it receives.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scale/Frame.h"

namespace scalesim {

struct SimConfig {
    scale::FrameFormat format;   // from the setting string and the sign settings
    std::string trailer = "\r";  // sent after each frame
    double rateHz = 10;          // frames per second
    std::int64_t weight = 0;
    bool sending = true;
    bool controller = false;  // answers "OK" CR LF to each output command
    unsigned seed = 1;
};

class Simulator {
public:
    explicit Simulator(SimConfig cfg);

    // Takes one command line; returns the acknowledgement ("ok ..." or "error ...").
    // `quit` sets quitRequested().
    std::string command(std::string_view line);
    bool quitRequested() const { return quit_; }

    // The bytes to send at the frame tick at time t (seconds since start): injected bytes
    // first, then the frame and its trailer; only the injected bytes while stopped.
    std::string tick(double t);
    // The weight the next frame would carry at time t (motion and noise included).
    std::int64_t weightAt(double t);

    // Takes received bytes; returns each completed line (up to LF, CR LF removed) and
    // appends to `reply` what must be answered (an output controller's "OK").
    std::vector<std::string> receive(std::string_view bytes, std::string& reply);

    double intervalSeconds() const { return 1.0 / cfg_.rateHz; }
    const SimConfig& config() const { return cfg_; }

    static constexpr const char* kCommands =
        "Commands (one per line on standard input):\n"
        "  weight N | w N | N   set the weight\n"
        "  negative | positive  make the weight negative or positive\n"
        "  motion A             swing the weight by up to A around it (0: still)\n"
        "  noise A              add a random -A..A to every frame (0: none)\n"
        "  stop | start         stop sending frames (signal loss) or start again\n"
        "  garbage N            send N random bytes (never the start character)\n"
        "  ctrl                 put a control character into the next frame's weight\n"
        "  raw HEX...           send bytes given in hex, e.g. raw 02 20 30\n"
        "  rate HZ              frames per second\n"
        "  controller on|off    answer output commands with OK CR LF, or not\n"
        "  quit                 end the simulator\n";

private:
    SimConfig cfg_;
    std::mt19937 rng_;
    std::int64_t motion_ = 0;
    std::int64_t noise_ = 0;
    bool ctrlNext_ = false;
    std::string inject_;
    std::string rx_;
    bool quit_ = false;
};

// A received line made printable: bytes outside 0x20..0x7E written as \xNN.
std::string escapeBytes(std::string_view bytes);

}  // namespace scalesim
