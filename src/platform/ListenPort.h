#pragma once
// A host's port on the network ("tcp-listen://address:port"): it listens and takes one
// caller at a time; the bytes of that connection go through the same 2,048-byte receive
// ring as a serial port's. While a caller is connected, further callers are refused
// (their connection is closed at once). When the caller goes (it hangs up or the
// connection breaks) the port reports the line gone (kCeIoe) once, and takes the next
// caller only when that report has been read: the next caller waits in the listen queue,
// its bytes kept, until the host has seen the end of the call before, so the two calls'
// bytes never mix. The host keeps hosting. A caller whose connection died without a word
// (a cable cut between the sites) is found by TCP keepalive, and one that has sent
// nothing for 10 seconds is dropped (a caller rings as it connects, sends its request 5
// seconds after the connection and answers each record at once), so neither a dead nor a
// silent caller can keep the line busy. The host may hang up itself (hangUp: the call's
// end is then reported as any other). Bytes written while nobody is connected are
// dropped, as a modem line without a carrier drops them.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/TcpPort.h"
#include "ports/RxRing.h"
#include "ports/SerialPort.h"

namespace platform {

inline constexpr std::string_view kListenScheme = "tcp-listen://";

// "tcp-listen://address:port" (address may be "[v6 address]"; port 0 picks a free one);
// nullopt when the text is not one.
std::optional<TcpAddress> parseListenAddress(std::string_view text);

class ListenPort final : public ports::SerialPort {
public:
    static constexpr int kIdleDropMs = 10000;
    // Binds and listens; nullptr when the address does not read or cannot be bound.
    static std::unique_ptr<ListenPort> open(std::string_view address, int idleDropMs = kIdleDropMs);
    ~ListenPort() override;

    bool applyState(const ports::CommDcb& dcb) override;  // nothing to set on a socket
    std::size_t read(char* out, std::size_t max) override;
    std::size_t write(std::string_view bytes) override;
    std::uint32_t takeErrors(ports::CommStatus* status) override;
    // Ends the connection of the caller, if one is connected.
    void hangUp() override;
    // The numeric address of the current (or last) caller, without its port.
    std::string callerAddress() const override;

    // The port it listens on (the one picked when 0 was asked for).
    int localPort() const { return localPort_; }
    // A caller is connected.
    bool connected() const;
    // Callers taken, and callers refused while another was connected.
    int accepted() const { return accepted_.load(); }
    int refused() const { return refused_.load(); }

private:
    ListenPort(int listener, int wake, int localPort, int idleDropMs);
    void loop();
    void dropCaller();

    int listener_ = -1;
    int wake_ = -1;  // eventfd: written once to stop the thread
    int localPort_ = 0;
    int idleDropMs_;
    mutable std::mutex mutex_;  // guards caller_ between the thread and write()
    int caller_ = -1;
    std::string callerAddress_;
    ports::RxRing ring_;
    std::thread thread_;
    std::atomic<std::uint32_t> errors_{0};
    std::atomic<bool> unreported_{false};  // a caller went and nobody has read that yet
    std::atomic<int> accepted_{0};
    std::atomic<int> refused_{0};
};

}  // namespace platform
