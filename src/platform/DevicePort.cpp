/*
 * Opens and configures a serial device or pseudo-terminal whose reading and writing FdPort carries
 * out. open() accepts only a terminal it can lock, makes it raw, discards stale input, raises DTR
 * and starts the reader thread. applyState() maps a CommDcb onto termios, switching to termios2
 * for rates with no B-constant and reading the settings back to confirm them. deviceErrors() turns
 * changes in the kernel's line-error counters into comm error bits; the constructor snapshots
 * those counters so only errors after opening are reported.
 */
#include "platform/DevicePort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool isPtySlave(int fd) {
    struct stat st;
    // A failed fstat or a non-character device is treated as a real serial line.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// Returns 0 for a rate with no B-constant, such as 250000; applyState then sets that rate through
// setCustomBaud.
speed_t standardSpeed(unsigned baud) {
    switch (baud) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 134: return B134;
        case 150: return B150;
        case 200: return B200;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        default: return 0;
    }
}

// Raw mode with no echo or line editing; CLOCAL ignores the modem lines, and hardware and software
// flow control start off, with applyState adding them back only when asked.
void makeRaw(termios& t) {
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

}  // namespace

DevicePort::DevicePort(int fd, PortLock lock, bool pty) : FdPort(fd, std::move(lock)), pty_(pty) {
    serial_icounter_struct ic{};
    // Where the counters are not supported they stay zero, and deviceErrors reports nothing while
    // the ioctl keeps failing.
    if (::ioctl(fd, TIOCGICOUNT, &ic) == 0) {
        frame_ = ic.frame;
        parity_ = ic.parity;
        overrun_ = ic.overrun;
        brk_ = ic.brk;
        bufOverrun_ = ic.buf_overrun;
    }
}

std::unique_ptr<DevicePort> DevicePort::open(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on the line and lets the reader's reads return at once;
    // O_NOCTTY keeps the device from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Anything but a terminal is refused, since every termios call below needs one.
    if (!::isatty(fd)) {
        ::close(fd);
        return nullptr;
    }
    // Without a valid lock the port is not opened and the descriptor is closed.
    PortLock lock = PortLock::forDevice(fd);
    if (!lock.valid()) {
        ::close(fd);
        return nullptr;
    }
    const bool pty = isPtySlave(fd);
    // TIOCEXCL keeps other programs out of a real device; a pseudo-terminal is shared with
    // the program at its other end, and a flag left behind there would lock it for good.
    if (!pty) ::ioctl(fd, TIOCEXCL);
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        makeRaw(t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::tcflush(fd, TCIOFLUSH);  // a newly opened port starts with nothing received
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &dtr);  // fails harmlessly on a pseudo-terminal
    std::unique_ptr<DevicePort> port(new DevicePort(fd, std::move(lock), pty));
    // start fails when the eventfd or the thread could not be made; dropping port then releases
    // the lock and closes the descriptor.
    if (!port->start()) return nullptr;
    return port;
}

bool DevicePort::applyState(const ports::CommDcb& dcb) {
    termios t{};
    if (::tcgetattr(fd(), &t) != 0) return false;
    makeRaw(t);
    // A pseudo-terminal gets raw mode only; the framing, flow and speed settings are skipped.
    if (pty_) return ::tcsetattr(fd(), TCSANOW, &t) == 0;

    // All framing bits are cleared first, so any earlier setting is replaced; a data-bit count
    // other than 5, 6 or 7 gives 8.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= dcb.dataBits == 5 ? CS5 : dcb.dataBits == 6 ? CS6 : dcb.dataBits == 7 ? CS7 : CS8;
    switch (dcb.parity) {
        case 'E': t.c_cflag |= PARENB; break;
        case 'O': t.c_cflag |= PARENB | PARODD; break;
        // Mark parity is stick parity with the odd bit set, and space parity ('S') is stick parity
        // without it; any other letter means no parity.
        case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 'S': t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    // With 5 data bits CSTOPB gives 1.5 stop bits.
    if (dcb.stopBits != ports::StopBits::One) t.c_cflag |= CSTOPB;
    if (dcb.xonXoff) t.c_iflag |= IXON | IXOFF;
    if (dcb.rtsCts) t.c_cflag |= CRTSCTS;
    // A rate with no constant gets B38400 here as a placeholder for the custom rate set after
    // tcsetattr.
    speed_t sp = standardSpeed(dcb.baud);
    ::cfsetispeed(&t, sp ? sp : B38400);
    ::cfsetospeed(&t, sp ? sp : B38400);
    if (::tcsetattr(fd(), TCSANOW, &t) != 0) return false;
    // Comes after tcsetattr, which would otherwise put the speed back to the placeholder.
    if (!sp && !setCustomBaud(fd(), dcb.baud)) return false;
    // tcsetattr succeeds when any part was applied: check that the line took it.
    termios back{};
    if (::tcgetattr(fd(), &back) != 0) return false;
    const tcflag_t mask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    // Only the framing bits are compared: a driver that refuses 7 data bits leaves CS8, and the
    // call returns false.
    return (back.c_cflag & mask) == (t.c_cflag & mask);
}

std::uint32_t DevicePort::deviceErrors() {
    serial_icounter_struct ic{};
    if (::ioctl(fd(), TIOCGICOUNT, &ic) != 0) return 0;
    std::uint32_t e = 0;
    // Each counter that moved sets its bit once, however many errors it counted; the new values
    // are stored so the next call reports only later errors.
    if (ic.frame != frame_) e |= ports::kCeFrame;
    if (ic.parity != parity_) e |= ports::kCeRxParity;
    if (ic.overrun != overrun_) e |= ports::kCeOverrun;
    if (ic.brk != brk_) e |= ports::kCeBreak;
    if (ic.buf_overrun != bufOverrun_) e |= ports::kCeRxOver;
    frame_ = ic.frame;
    parity_ = ic.parity;
    overrun_ = ic.overrun;
    brk_ = ic.brk;
    bufOverrun_ = ic.buf_overrun;
    return e;
}

std::uint32_t DevicePort::bytesQueuedOut() {
    int n = 0;
    // A failed query or a negative count reports nothing queued.
    if (::ioctl(fd(), TIOCOUTQ, &n) != 0 || n < 0) return 0;
    return static_cast<std::uint32_t>(n);
}

void DevicePort::drain() { ::tcdrain(fd()); }

}  // namespace platform
