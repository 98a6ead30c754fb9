/*
 * Sends four-output patterns to the bridge's output controller over a serial port and waits
 * briefly for its answer. send maps a weighing event and a travel direction to one of six
 * configured patterns, and sendReset sends the idle pattern. Both go through OUTPORTIO, which
 * opens, configures, writes to and closes the port within a two-second budget. outputReset builds
 * a new controller from the context's variables on every call.
 */
#include "scale/OutputController.h"

#include <chrono>

#include "ports/CommApi.h"
#include "scale/Frame.h"

namespace scale {

std::string OutputController::command(int pattern) {
    std::string cmd = "\x02\xFF";
    // The first four characters of DEC2BIN's text are dropped before the bits are sent.
    cmd += DEC2BIN(pattern).substr(4);
    cmd += "\r\n";
    return cmd;
}

void OutputController::OUTPORTIO(int pattern) {
    const int port = outputs_.ioPort;
    // Only ports 1 to 4 have an entry in portSettings, which is indexed by port - 1.
    if (port < 1 || port > 4) return;
    const std::string cmd = command(pattern);
    const PortSetting ps = PortSetting::parse(scales_.portSettings[port - 1]);
    const auto start = clock_.monotonic();
    auto timeLeft = [&] { return clock_.monotonic() - start < std::chrono::seconds(2); };

    bool replied = false;
    std::string buf(1024, '\0');
    while (!replied && timeLeft()) {
        ports::PortHandle p = ports::OPENCOMM(ports_, ports::comName(port), 1024, 1024);
        ports::CommDcb dcb;
        bool ok = p && ports::BUILDCOMMDCB(ports::comName(port) + ":" + ps.lineParams, dcb) &&
                  ports::SETCOMMSTATE(p.get(), dcb);
        if (ok) {
            ports::WRITECOMM(p.get(), cmd);
            std::string reply;
            // Reading stops on a port error, at the deadline, or once the reply ends in CR LF; an
            // empty read pauses 5 ms instead of spinning.
            while (ports::GETCOMMERROR(p.get()) == 0 && timeLeft() && !replied) {
                size_t n = ports::READCOMM(p.get(), buf);
                reply.append(buf, 0, n);
                if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\r\n") == 0)
                    replied = true;
                else if (n == 0)
                    clock_.sleepMs(5);
            }
        }
        ports::CLOSECOMM(p);
        // A port that cannot be opened or configured is tried again after a pause.
        if (!ok && timeLeft()) clock_.sleepMs(50);
    }
}

void OutputController::sendReset() {
    if (enabled()) OUTPORTIO(outputs_.idlePattern);
}

void OutputController::send(OutputEvent event, int direction) {
    if (!enabled()) return;
    // EntryStarted in direction 0 gives 1, which is "Out#1"; WeightTaken in direction 3 gives 6,
    // which is "Out#6".
    int index = static_cast<int>(event) + direction;  // 1..6
    // A direction that pushes the index outside 1..6 sends nothing.
    if (index < 1 || index > 6) return;
    OUTPORTIO(outputs_.patterns[index - 1]);
}

core::ResetOutputs outputReset(core::Context& cx) {
    // The context is captured by reference and the settings are read again on each call, so cx
    // must outlive the returned function.
    return [&cx](int pattern) {
        auto lookup = [&cx](std::string_view name) { return cx.variableText(name); };
        scale::OutputSettings outputs = scale::OutputSettings::fromVariables(lookup);
        scale::ScaleSettings scales = scale::ScaleSettings::fromVariables(lookup);
        scale::OutputController(outputs, scales, cx.serial, cx.clock).OUTPORTIO(pattern);
    };
}

}  // namespace scale
