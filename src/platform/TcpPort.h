#pragma once
// A port reached over the network ("tcp://host:port"): an indicator or a serial-to-
// network converter that carries the same bytes over a TCP stream. The line parameters
// are the converter's business; they are checked but not sent.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FdPort.h"

namespace platform {

struct TcpAddress {
    std::string host;
    std::string port;
};

// "tcp://host:port" (host may be "[v6 address]"); nullopt when the text is not one.
std::optional<TcpAddress> parseTcpAddress(std::string_view text);

class TcpPort final : public FdPort {
public:
    // Connects within `timeoutMs` and starts the reader thread; nullptr on failure (no
    // such host, refused, timed out, already in use here or by another process).
    static std::unique_ptr<TcpPort> open(std::string_view address, int timeoutMs = 3000);
    bool applyState(const ports::CommDcb& dcb) override;

private:
    TcpPort(int fd, PortLock lock) : FdPort(fd, std::move(lock)) {}
    long writeSome(const char* data, std::size_t n) override;
};

}  // namespace platform
