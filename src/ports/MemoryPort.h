#pragma once
// Ports that live in memory: the other end of each line is driven by the caller (bytes
// sent to the port, a responder that answers what the port writes, errors, a refused
// open). For tests, benchmarks and demos without devices; the received bytes go through
// the same 2,048-byte ring as a real port's.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ports/RxRing.h"
#include "ports/SerialPort.h"

namespace ports {

class MemoryPort;

// The far end of one named line.
class MemoryLine {
public:
    // Bytes arriving at the port; dropped when the port is not open (nobody listens).
    void send(std::string_view bytes);
    // Everything the port has written so far.
    std::string written;
    // Called with each write of the port (an output controller's reply, for example).
    std::function<void(std::string_view bytes, MemoryLine& line)> onWrite;
    // Called before each read of the port, so bytes can arrive "while" it polls.
    std::function<void(MemoryLine& line)> onRead;
    std::uint32_t errors = 0;  // flags the next error read reports (then cleared)
    bool refuseOpen = false;   // the device cannot be opened
    bool refuseState = false;  // the line parameters are refused
    int opens = 0;             // how many times the port was opened
    CommDcb lastState;         // the last line parameters applied
    bool isOpen() const { return port_ != nullptr; }

private:
    friend class MemoryPort;
    friend class MemoryPortFactory;
    MemoryPort* port_ = nullptr;
};

class MemoryPort final : public SerialPort {
public:
    explicit MemoryPort(MemoryLine& line);
    ~MemoryPort() override;
    bool applyState(const CommDcb& dcb) override;
    std::size_t read(char* out, std::size_t max) override;
    std::size_t write(std::string_view bytes) override;
    std::uint32_t takeErrors(CommStatus* status) override;
    RxRing& ring() { return ring_; }

private:
    MemoryLine& line_;
    RxRing ring_;
};

class MemoryPortFactory final : public PortFactory {
public:
    // The line of a name ("COM1", ...), made on first use.
    MemoryLine& line(const std::string& name) { return lines_[name]; }
    std::unique_ptr<SerialPort> open(std::string_view name, int rxQueue, int txQueue) override;
    // The devices named for ports, as a site's [Ports] names them ("" for none).
    std::map<std::string, std::string, std::less<>> devices;
    std::string deviceOf(std::string_view name) const override {
        auto it = devices.find(name);
        return it == devices.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, MemoryLine> lines_;
};

}  // namespace ports
