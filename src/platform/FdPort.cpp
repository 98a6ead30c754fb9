/*
 * A byte port on a file descriptor: a reader thread moves incoming bytes into ring_, read() takes
 * them from there, write() sends directly, and takeErrors() reports errors gathered in errors_
 * together with the subclass's device errors. An eventfd, wake_, stops the reader: the destructor
 * signals it, and every poll and pause in the loop watches it, so the thread ends at its next
 * wait. start() must follow construction; when it fails no reader runs, and the destructor only
 * releases the lock and closes the descriptors.
 */
#include "platform/FdPort.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {
// After a read the reader waits this long before the next one, so a continuous stream
// is taken in small batches instead of one wake-up per byte.
constexpr int kBatchMs = 2;
// After a failure (device gone, peer closed) the reader looks again this often.
constexpr int kRetryMs = 100;
// Bytes taken from the descriptor per read, at most.
constexpr std::size_t kMaxRead = 1023;
}  // namespace

FdPort::FdPort(int fd, PortLock lock) : fd_(fd), lock_(std::move(lock)) {
    // A failed eventfd leaves wake_ negative, and start() then refuses to run.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool FdPort::start() {
    if (wake_ < 0) return false;
    try {
        reader_ = std::thread([this] { readerLoop(); });
    } catch (...) {
        return false;
    }
    return true;
}

FdPort::~FdPort() {
    if (reader_.joinable()) {
        std::uint64_t one = 1;
        // Retried on EINTR; the counter stays nonzero, so wake_ remains readable for every later
        // poll in the loop.
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {}
        reader_.join();
    }
    // The reader is joined before the descriptors close, so it never polls a closed descriptor.
    lock_.release();
    if (wake_ >= 0) ::close(wake_);
    if (fd_ >= 0) ::close(fd_);
}

bool FdPort::pause(int ms) {
    pollfd p{wake_, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    // True when the full wait passed; false when wake_ fired or poll failed, and the reader then
    // returns.
    return r == 0;
}

void FdPort::readerLoop() {
    pthread_setname_np(pthread_self(), kThreadName);
    unsigned char buf[kMaxRead];
    for (;;) {
        pollfd p[2] = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
        // No timeout: the loop wakes only for wake_ or activity on the port.
        int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            flagError(ports::kCeIoe);
            if (!pause(kRetryMs)) return;
            continue;
        }
        // wake_ is checked first, so a stop request wins even with data waiting.
        if (p[0].revents) return;
        if (p[1].revents & POLLIN) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                ring_.push(buf, static_cast<std::size_t>(n));
                if (!pause(kBatchMs)) return;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // End of stream or a failed device: flag it and look again later, without
            // spinning on a descriptor that stays readable.
            flagError(ports::kCeIoe);
            if (!pause(kRetryMs)) return;
            continue;
        }
        // A hangup or error without readable data is flagged, then the port is looked at again
        // after the retry pause.
        if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            flagError(ports::kCeIoe);
            if (!pause(kRetryMs)) return;
        }
    }
}

std::size_t FdPort::read(char* out, std::size_t max) { return ring_.pop(reinterpret_cast<unsigned char*>(out), max); }

// Loops until every byte is sent, waiting for room when the descriptor is full; it returns the
// count sent, which falls short when the line reports an error or hangs up.
std::size_t FdPort::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = writeSome(bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, -1);
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
            continue;
        }
        flagError(ports::kCeIoe);
        break;
    }
    // Runs even after a partial write, so write returns only once the output queue has drained.
    drain();
    return done;
}

long FdPort::writeSome(const char* data, std::size_t n) { return ::write(fd_, data, n); }

std::uint32_t FdPort::takeErrors(ports::CommStatus* status) {
    if (status) {
        status->bytesIn = static_cast<std::uint32_t>(ring_.waiting());
        status->bytesOut = bytesQueuedOut();
    }
    // The exchange reads and clears the flags in one step, so each error is reported once.
    std::uint32_t e = errors_.exchange(0, std::memory_order_relaxed);
    return e | deviceErrors();
}

}  // namespace platform
