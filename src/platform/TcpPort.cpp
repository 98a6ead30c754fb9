#include "platform/TcpPort.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace platform {

std::optional<TcpAddress> parseTcpAddress(std::string_view text) {
    constexpr std::string_view scheme = "tcp://";
    if (text.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = text.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    TcpAddress a;
    size_t colon;
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return std::nullopt;
        a.host = std::string(rest.substr(1, close - 1));
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        a.host = std::string(rest.substr(0, colon));
    }
    a.port = std::string(rest.substr(colon + 1));
    // The length check comes before stoi, so no digit string reaching stoi can exceed int range.
    if (a.host.empty() || a.port.empty() || a.port.size() > 5) return std::nullopt;
    for (char c : a.port)
        if (c < '0' || c > '9') return std::nullopt;
    if (std::stoi(a.port) < 1 || std::stoi(a.port) > 65535) return std::nullopt;
    return a;
}

namespace {

// Makes one non-blocking connect per resolved address, all sharing one deadline, so a later
// address gets only the time left. Returns -1 on lookup failure or when no address connects.
int connectWithin(const TcpAddress& a, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &res) != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) continue;
        if (::connect(s, ai->ai_addr, ai->ai_addrlen) == 0) {
            fd = s;
            break;
        }
        if (errno == EINPROGRESS) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{s, POLLOUT, 0};
            // Writability ends a pending connect whether it succeeded or failed; SO_ERROR tells
            // which.
            if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                    fd = s;
                    break;
                }
            }
        }
        ::close(s);
    }
    ::freeaddrinfo(res);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

}  // namespace

std::unique_ptr<TcpPort> TcpPort::open(std::string_view address, int timeoutMs) {
    auto a = parseTcpAddress(address);
    if (!a) return nullptr;
    PortLock lock = PortLock::forAddress(a->host + ":" + a->port);
    if (!lock.valid()) return nullptr;
    int fd = connectWithin(*a, timeoutMs);
    if (fd < 0) return nullptr;
    std::unique_ptr<TcpPort> port(new TcpPort(fd, std::move(lock)));
    if (!port->start()) return nullptr;
    return port;
}

bool TcpPort::applyState(const ports::CommDcb&) { return true; }

long TcpPort::writeSome(const char* data, std::size_t n) { return ::send(fd(), data, n, MSG_NOSIGNAL); }

}  // namespace platform
