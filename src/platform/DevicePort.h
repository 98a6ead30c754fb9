#pragma once
// A serial device (or pseudo-terminal) opened by path, configured through termios.
#include <memory>
#include <string>

#include "platform/FdPort.h"

namespace platform {

class DevicePort final : public FdPort {
public:
    // Opens the device exclusively, raw, with DTR raised and stale input discarded, and
    // starts its reader thread; nullptr when any of that fails.
    static std::unique_ptr<DevicePort> open(const std::string& path);

    // A pseudo-terminal carries 8-bit bytes and has no line: parity, data bits and
    // stop bits do not apply to it and are not asked of it (asking for 7E1 would be
    // refused or would garble the bytes), so a virtual indicator works with any setting.
    bool applyState(const ports::CommDcb& dcb) override;
    bool isPseudoTerminal() const { return pty_; }

private:
    DevicePort(int fd, PortLock lock, bool pty);
    std::uint32_t deviceErrors() override;
    std::uint32_t bytesQueuedOut() override;
    void drain() override;

    bool pty_;
    // Line-error counters last seen, to report what happened since the last read.
    int frame_ = 0, parity_ = 0, overrun_ = 0, brk_ = 0, bufOverrun_ = 0;
};

// Sets a baud rate that has no B-constant (termios2); false when the driver refuses it.
bool setCustomBaud(int fd, unsigned baud);

}  // namespace platform
