/*
 * Implements an in-memory port whose far end is a MemoryLine: a line tracks its one open port,
 * send pushes bytes into that port's receive ring, and the port's calls record or consult the
 * line's fields and hooks.
 */
#include "ports/MemoryPort.h"

namespace ports {

void MemoryLine::send(std::string_view bytes) {
    if (port_) port_->ring().push(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

MemoryPort::MemoryPort(MemoryLine& line) : line_(line) {
    // Registering here is what makes send reach this ring and makes the factory refuse a second
    // open.
    line_.port_ = this;
    ++line_.opens;
}

MemoryPort::~MemoryPort() { line_.port_ = nullptr; }

bool MemoryPort::applyState(const CommDcb& dcb) {
    if (line_.refuseState) return false;
    line_.lastState = dcb;
    return true;
}

std::size_t MemoryPort::read(char* out, std::size_t max) {
    // The hook runs before the pop, so bytes it sends come back from this same read.
    if (line_.onRead) line_.onRead(line_);
    return ring_.pop(reinterpret_cast<unsigned char*>(out), max);
}

std::size_t MemoryPort::write(std::string_view bytes) {
    line_.written.append(bytes);
    if (line_.onWrite) line_.onWrite(bytes, line_);
    return bytes.size();
}

std::uint32_t MemoryPort::takeErrors(CommStatus* status) {
    if (status) {
        status->bytesIn = static_cast<std::uint32_t>(ring_.waiting());
        status->bytesOut = 0;
    }
    std::uint32_t e = line_.errors;
    line_.errors = 0;
    return e;
}

std::unique_ptr<SerialPort> MemoryPortFactory::open(std::string_view name, int, int) {
    MemoryLine& l = lines_[std::string(name)];
    if (l.refuseOpen || l.isOpen()) return nullptr;
    return std::make_unique<MemoryPort>(l);
}

}  // namespace ports
