#pragma once
// The modem pair on two pseudo-terminals: the program of side A opens one, the program
// of side B the other, and each talks to "its" modem. A program that closes its port
// drops its line (DTR). The loop runs until stopped; control commands may come from
// another thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ModemPair.h"

namespace modemsim {

class ModemSim {
public:
    explicit ModemSim(Settings s);
    ~ModemSim();
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // Makes the two pseudo-terminals (raw, no echo); false with a reason in error().
    bool open();
    const std::string& error() const { return error_; }
    // The device path of side 0 (A) or 1 (B).
    const std::string& path(int side) const { return sides_[side].path; }

    // Runs until `stop` is set or a "quit" command came.
    void run(const std::atomic<bool>& stop);
    // A control command (ModemPair::kCommands), from any thread.
    std::string command(std::string_view line);

    // Called on the loop's thread with each event ("B RING", "CONNECT", ...).
    std::function<void(const std::string&)> onEvent;
    // Called on the loop's thread with each byte of data delivered (ModemPair::onDeliver).
    std::function<void(int from, char byte, double at)> onDeliver;

    // Seconds on the simulator's clock (the times onDeliver reports).
    static double now();

private:
    struct End {
        int master = -1;
        std::string path;
        bool closed = false;  // its program closed the device (it reads as hung up)
    };
    void pump(double now);
    void writeTo(int side, const std::string& bytes);

    std::mutex mutex_;  // guards pair_
    ModemPair pair_;
    End sides_[2];
    int wake_ = -1;
    std::string error_;
};

}  // namespace modemsim
