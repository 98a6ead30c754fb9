#pragma once
// A port over a file descriptor (a serial device, a pseudo-terminal or a TCP stream): a
// reader thread waits for bytes and appends them to the receive ring; the owner's thread
// reads the ring and writes to the descriptor. Closing wakes the reader thread through
// an eventfd and joins it before the descriptor and the ring are released.
#include <atomic>
#include <thread>

#include "platform/PortLock.h"
#include "ports/RxRing.h"
#include "ports/SerialPort.h"

namespace platform {

class FdPort : public ports::SerialPort {
public:
    ~FdPort() override;
    std::size_t read(char* out, std::size_t max) override;
    std::size_t write(std::string_view bytes) override;
    std::uint32_t takeErrors(ports::CommStatus* status) override;

    // The name the reader thread carries ("ts-serial"), so its CPU time can be found.
    static constexpr const char* kThreadName = "ts-serial";

protected:
    // Takes ownership of `fd` and of the exclusive-use lock; call start() once set up.
    FdPort(int fd, PortLock lock);
    // Starts the reader thread; false when it cannot be started.
    bool start();
    // Extra error flags from the device (line errors), or 0.
    virtual std::uint32_t deviceErrors() { return 0; }
    // Bytes waiting to be sent, or 0.
    virtual std::uint32_t bytesQueuedOut() { return 0; }
    // Waits until written bytes have left (serial devices).
    virtual void drain() {}
    // One write(2)-like call; a socket overrides it so a closed peer is an error, not a
    // signal that ends the program.
    virtual long writeSome(const char* data, std::size_t n);
    int fd() const { return fd_; }
    void flagError(std::uint32_t e) { errors_.fetch_or(e, std::memory_order_relaxed); }

private:
    void readerLoop();
    // Sleeps up to ms milliseconds unless closing; false when closing.
    bool pause(int ms);

    int fd_ = -1;
    int wake_ = -1;  // eventfd: written once to stop the reader thread
    PortLock lock_;
    ports::RxRing ring_;
    std::thread reader_;
    std::atomic<std::uint32_t> errors_{0};
};

}  // namespace platform
