#pragma once
// The program's ports with the live weight among their users. A port is had by one opener
// at a time, and the live weight keeps the scale's port open while the program is idle:
// whoever opens a port through here (the response line after a save, an output controller
// on the scale's port) makes the live weight lend it first, and the live weight takes it
// back once it can be opened again.
#include <memory>
#include <string_view>

#include "ports/SerialPort.h"
#include "scale/LiveWeight.h"

namespace scale {

class SharedPorts final : public ports::PortFactory {
public:
    explicit SharedPorts(ports::PortFactory& inner) : inner_(inner) {}
    // The live weight, which opens its ports on `inner` itself; nullptr when there is none.
    void setLive(LiveWeight* live) { live_ = live; }

    std::unique_ptr<ports::SerialPort> open(std::string_view name, int rxQueue, int txQueue) override {
        if (live_ && live_->holds(name)) live_->lend();
        return inner_.open(name, rxQueue, txQueue);
    }

private:
    ports::PortFactory& inner_;
    LiveWeight* live_ = nullptr;
};

}  // namespace scale
