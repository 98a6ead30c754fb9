/*
 * Listens on one TCP address and serves one caller at a time through a background thread that runs
 * loop(). The thread polls the wake eventfd, the listener and the caller's socket, pushes received
 * bytes into ring_ for read(), and accepts or refuses newcomers. write() sends on the caller's
 * socket directly under mutex_, which also guards caller_ and callerAddress_. After a call ends,
 * accepting resumes only once takeErrors() has handed out kCeIoe.
 */
#include "platform/ListenPort.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace platform {

namespace {

constexpr std::size_t kMaxRead = 1023;
// While the end of a call waits to be read, how often to look whether it has been.
constexpr int kReportPollMs = 20;
// A connection that answers nothing is given up after about 25 s of silence from its
// side (keepalive probes), or 30 s with data unacknowledged.
constexpr int kKeepIdleS = 10, kKeepIntervalS = 5, kKeepCount = 3, kUserTimeoutMs = 30000;

// Set on each accepted caller. TCP_NODELAY sends short replies without waiting to fill a segment.
// The keepalive and user-timeout options make the kernel fail a dead connection, which the loop
// then sees as a recv error. Failures of setsockopt are ignored.
void watchConnection(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// Tries each resolved address until one binds and listens, then asks the socket for its port, so a
// requested port 0 comes back as the one the system picked. Returns -1 when the lookup fails or
// when every address fails.
int bindAndListen(const TcpAddress& a, int& localPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* res = nullptr;
    if (::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &res) != 0) return -1;
    int fd = -1;
    for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) continue;
        int one = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The backlog is where a new caller waits, connected but not accepted, while the end of
        // the previous call is still unreported.
        if (::bind(s, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(s, 4) == 0) {
            fd = s;
            break;
        }
        ::close(s);
    }
    ::freeaddrinfo(res);
    if (fd < 0) return -1;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    localPort = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return fd;
}

}  // namespace

std::optional<TcpAddress> parseListenAddress(std::string_view text) {
    if (text.substr(0, kListenScheme.size()) != kListenScheme) return std::nullopt;
    std::string_view rest = text.substr(kListenScheme.size());
    // Port 0 (a free port) is allowed here; the connecting form's reader refuses it.
    bool anyPort = rest.size() >= 2 && rest.substr(rest.size() - 2) == ":0";
    std::string probe = "tcp://" + std::string(anyPort ? rest.substr(0, rest.size() - 1) : rest);
    if (anyPort) probe += "1";
    auto a = parseTcpAddress(probe);
    if (a && anyPort) a->port = "0";
    return a;
}

// Each failure closes what was already made. If the eventfd fails, the listener is closed. If the
// thread cannot be created, destroying the port closes both descriptors, with no thread to join.
std::unique_ptr<ListenPort> ListenPort::open(std::string_view address, int idleDropMs) {
    auto a = parseListenAddress(address);
    if (!a) return nullptr;
    int localPort = 0;
    int listener = bindAndListen(*a, localPort);
    if (listener < 0) return nullptr;
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(listener);
        return nullptr;
    }
    std::unique_ptr<ListenPort> port(new ListenPort(listener, wake, localPort, idleDropMs));
    try {
        // The thread holds a raw pointer; the destructor joins it before any member is destroyed.
        port->thread_ = std::thread([p = port.get()] { p->loop(); });
    } catch (...) {
        return nullptr;
    }
    return port;
}

ListenPort::ListenPort(int listener, int wake, int localPort, int idleDropMs)
    : listener_(listener), wake_(wake), localPort_(localPort), idleDropMs_(idleDropMs) {}

// The eventfd write makes p[0] readable, so the loop returns from its poll. The caller is dropped
// and the descriptors are closed only after the join, so the thread never polls a closed one.
ListenPort::~ListenPort() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {}
        thread_.join();
    }
    dropCaller();
    ::close(listener_);
    ::close(wake_);
}

bool ListenPort::applyState(const ports::CommDcb&) { return true; }

bool ListenPort::connected() const {
    std::lock_guard<std::mutex> g(mutex_);
    return caller_ >= 0;
}

// Closing under mutex_ waits for a write() in progress to finish its send.
void ListenPort::dropCaller() {
    std::lock_guard<std::mutex> g(mutex_);
    if (caller_ >= 0) ::close(caller_);
    caller_ = -1;
}

void ListenPort::loop() {
    pthread_setname_np(pthread_self(), "ts-listen");
    unsigned char buf[kMaxRead];
    auto lastHeard = std::chrono::steady_clock::now();
    // Marks the call's end. Until takeErrors() returns kCeIoe and clears unreported_, the listener
    // is left out of the poll and no caller is accepted.
    auto callerGone = [this] {
        dropCaller();
        unreported_ = true;
        errors_.fetch_or(ports::kCeIoe, std::memory_order_relaxed);
    };
    for (;;) {
        int caller;
        {
            std::lock_guard<std::mutex> g(mutex_);
            caller = caller_;
        }
        // No new caller while one is connected (refused at once) or while the end of
        // the last call has not been read.
        const bool waitReport = caller < 0 && unreported_.load();
        // With nothing to time, poll blocks until an event. While a report waits, it wakes every
        // kReportPollMs instead, because takeErrors() clearing unreported_ does not wake it.
        int timeout = waitReport ? kReportPollMs : -1;
        if (caller >= 0) {
            auto quiet =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastHeard);
            if (quiet.count() >= idleDropMs_) {
                callerGone();  // silent too long: gone, whatever the connection says
                continue;
            }
            // Polls only until the silence would reach the limit: with idleDropMs_ 10000 and 7300
            // ms quiet, the timeout is 2700 ms.
            timeout = static_cast<int>(idleDropMs_ - quiet.count());
        }
        // poll ignores a negative descriptor, so the listener is not watched while a report waits.
        // With no caller, only the first two entries are passed.
        pollfd p[3] = {{wake_, POLLIN, 0}, {waitReport ? -1 : listener_, POLLIN, 0}, {caller, POLLIN, 0}};
        int r = ::poll(p, caller >= 0 ? 3 : 2, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[0].revents) return;
        // The end of a call first: a caller that hung up just before the next one
        // came does not make the next one refused.
        if (caller >= 0 && p[2].revents) {
            // The accepted socket is blocking, but poll reported it readable. recv therefore
            // returns data, 0 on a hang-up, or an error on a broken connection.
            ssize_t n = ::recv(caller, buf, sizeof buf, 0);
            if (n > 0) {
                lastHeard = std::chrono::steady_clock::now();
                ring_.push(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                callerGone();  // it hung up, or the connection broke
            }
        }
        // unreported_ is read again here rather than taken from waitReport. A callerGone() earlier
        // in this same pass therefore leaves the newcomer queued until the previous call's end has
        // been read.
        if ((p[1].revents & POLLIN) && !unreported_.load()) {
            sockaddr_storage from{};
            socklen_t fromLen = sizeof from;
            int c = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &fromLen, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard<std::mutex> g(mutex_);
                if (caller_ >= 0) {
                    ::close(c);  // one caller at a time: the line is busy
                    refused_.fetch_add(1);
                } else {
                    watchConnection(c);
                    caller_ = c;
                    char host[NI_MAXHOST] = "";
                    ::getnameinfo(reinterpret_cast<sockaddr*>(&from), fromLen, host, sizeof host, nullptr, 0,
                                  NI_NUMERICHOST);
                    callerAddress_ = host;
                    lastHeard = std::chrono::steady_clock::now();
                    accepted_.fetch_add(1);
                }
            }
        }
    }
}

// Uses shutdown, not close, so the descriptor stays valid for the thread's poll. Its recv then
// returns 0 and the call ends through callerGone().
void ListenPort::hangUp() {
    // The thread sees the connection end and reports it, as when the caller hangs up.
    std::lock_guard<std::mutex> g(mutex_);
    if (caller_ >= 0) ::shutdown(caller_, SHUT_RDWR);
}

std::string ListenPort::callerAddress() const {
    std::lock_guard<std::mutex> g(mutex_);
    return callerAddress_;
}

std::size_t ListenPort::read(char* out, std::size_t max) {
    return ring_.pop(reinterpret_cast<unsigned char*>(out), max);
}

// Sends under mutex_, retrying on EINTR and after partial sends; MSG_NOSIGNAL turns a closed peer
// into an error instead of SIGPIPE. Returns the bytes sent: 0 with no caller, and fewer than asked
// when the connection fails.
std::size_t ListenPort::write(std::string_view bytes) {
    std::lock_guard<std::mutex> g(mutex_);
    if (caller_ < 0) return 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(caller_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The reader side sees the broken connection and reports it.
            break;
        }
    }
    return done;
}

// bytesOut is 0 because write() hands its bytes to the socket before returning. Handing out kCeIoe
// clears unreported_, which lets the loop accept a queued caller within kReportPollMs.
std::uint32_t ListenPort::takeErrors(ports::CommStatus* status) {
    if (status) {
        status->bytesIn = static_cast<std::uint32_t>(ring_.waiting());
        status->bytesOut = 0;
    }
    std::uint32_t e = errors_.exchange(0, std::memory_order_relaxed);
    if (e & ports::kCeIoe) unreported_ = false;
    return e;
}

}  // namespace platform
