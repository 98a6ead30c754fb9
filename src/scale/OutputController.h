#pragma once
// The output controller at the bridge: a device on one serial port ("I/O" of [Comm])
// that switches four outputs. The system sends it a pattern at fixed points of a
// weighing, chosen by the direction in which the truck crosses the bridge.
#include <string>

#include "core/Context.h"
#include "core/Startup.h"
#include "ports/Clock.h"
#include "ports/SerialPort.h"
#include "scale/ScaleSettings.h"

namespace scale {

// The points of a weighing at which a pattern is sent; with the direction (0 or 3) they
// choose "Out#1".."Out#6".
enum class OutputEvent { EntryStarted = 1, Reading = 2, WeightTaken = 3 };

class OutputController {
public:
    OutputController(const OutputSettings& outputs, const ScaleSettings& scales, ports::PortFactory& ports,
                     ports::Clock& clock)
        : outputs_(outputs), scales_(scales), ports_(ports), clock_(clock) {}

    // Patterns go out only when the controller's port number is above 0 and below 255.
    bool enabled() const { return outputs_.ioPort > 0 && outputs_.ioPort < 255; }

    // Sends one pattern: opens the controller's port, writes the command and waits for a
    // reply line (ending in CR LF), trying the whole exchange again after a failure, for
    // at most 2 seconds in all. The reply's content is not examined; without one the full
    // 2 seconds pass and nothing is reported. A controller port outside 1..4 has no
    // setting string: nothing is sent.
    void OUTPORTIO(int pattern);

    // The idle pattern ("Reset"), when enabled.
    void sendReset();
    // The pattern of an event for the direction (CIODIR, 0 or 3), when enabled.
    void send(OutputEvent event, int direction);

    // The 8-byte command: 0x02, 0xFF, bits 3..0 of the pattern as "0"/"1", CR, LF.
    static std::string command(int pattern);

private:
    const OutputSettings& outputs_;
    const ScaleSettings& scales_;
    ports::PortFactory& ports_;
    ports::Clock& clock_;
};

// The output reset of start-up: OUTPORTIO of the output controller on the context's ports.
core::ResetOutputs outputReset(core::Context& cx);

}  // namespace scale
