// The port layer over real pseudo-terminals and TCP connections, with the real clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <functional>
#include <thread>

#include "FrameEncoder.h"
#include "PtyPair.h"
#include "platform/DevicePort.h"
#include "platform/SystemPortFactory.h"
#include "ports/Clock.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "scale/OutputController.h"
#include "scale/ReadingSession.h"
#include "scale/ScaleComm.h"

namespace {

using testsupport::PtyPair;

using namespace scale;
using namespace std::chrono_literals;

// Encodes `w` with a default-constructed FrameFormat. A session built with PtySession's default
// arguments reads it back unchanged, as the first cycle of the second test shows.
std::string frame(std::int64_t w) { return scalesim::encodeFrame(w, FrameFormat{}); }

// Members are destroyed in reverse order, so `session`, which holds references to `*ports`,
// `clock` and `sound`, goes before them. `operatorAccepts` is true so that a stable weight does
// not end the reading while a test still runs cycles.
struct PtySession {
    PtyPair pty;
    ScaleSettings settings;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::RecordingUi ui;
    std::unique_ptr<platform::SystemPortFactory> ports;
    std::unique_ptr<ReadingSession> session;

    explicit PtySession(std::string minus = "0", int signBit = 7) {
        settings.devices[0] = pty.slavePath;
        settings.minus = std::move(minus);
        settings.signBit = signBit;
        settings.operatorAccepts = true;
        // The factory is built only after `devices[0]` holds the slave path, so COM1 opens the
        // pty.
        ports = std::make_unique<platform::SystemPortFactory>(settings.devices);
        session = std::make_unique<ReadingSession>(settings, ReadingServices{*ports, clock, sound});
        session->open();
    }
    // Sends bytes, lets the reader thread take them, runs one cycle.
    std::int64_t cycle(const std::string& bytes) {
        pty.send(bytes);
        std::this_thread::sleep_for(50ms);
        session->RCOMM();
        // When a frame is damaged the weight stays at its previous value, so the caller sees a
        // repeat and not a zero.
        return session->weight();
    }
};

TEST(OverAPty, WorkedExamplesOfTheFrameLayout) {
    struct Case {
        const char* what;
        std::string minus;
        std::string bytes;
        std::int64_t expected;
    };
    // Literals are split after each `\x20` because a hex escape would otherwise swallow the digits
    // that follow. The explicit count of 10 is the start byte, three status bytes and six weight
    // characters. The first two cases differ only in the status byte.
    const Case cases[] = {
        {"status 0x20", "0",
         std::string("\x02\x20\x20\x20"
                     "012340",
                     10),
         12340},
        {"status 0x22", "0",
         std::string("\x02\x20\x22\x20"
                     "012340",
                     10),
         -12340},
        {"< with Minus 2", "2", std::string("\x02WT <00450", 10), -450},
        {"bytes before the first start character", "0",
         std::string("\x20"
                     "500\x02\x20\x20\x20"
                     "0 9800\x02",
                     15),
         9800},
    };
    // Each case gets a fresh pty and session so that its own `minus` setting applies.
    for (const Case& c : cases) {
        PtySession s(c.minus);
        // The timer runs only when the port opened.
        ASSERT_TRUE(s.session->timerRunning()) << c.what;
        EXPECT_EQ(s.cycle(c.bytes), c.expected) << c.what;
    }
}

TEST(OverAPty, AControlCharacterRepeatsAndASecondFrameIsDropped) {
    PtySession s;
    EXPECT_EQ(s.cycle(frame(8765)), 8765);
    // A carriage return among the digits makes the frame unusable, so the previous 8765 is
    // repeated.
    EXPECT_EQ(s.cycle(std::string("\x02\x20\x20\x20"
                                  "012\r40",
                                  10)),
              8765);
    // Two frames in one read: the first is taken, the second dropped with the rest of
    // that read, so the next cycle reads the frame sent after them.
    EXPECT_EQ(s.cycle(frame(1000) + frame(2000)), 1000);
    // 3000 and not 2000 shows that the dropped frame was not kept for later.
    EXPECT_EQ(s.cycle(frame(3000)), 3000);
}

TEST(OverAPty, SevenBitsEvenParityWorksAgainstAVirtualIndicator) {
    PtySession s("3", 1);  // the sign is the status bit of value 128: it must arrive unchanged
    ASSERT_TRUE(s.session->timerRunning());
    EXPECT_EQ(s.cycle(std::string("\x02\x20\xA0\x20"
                                  "001234",
                                  10)),
              -1234);
    // Split for the same hex-escape reason. The 0xFF in the weight field still yields +1234,
    // because the status byte here lacks the bit of value 128.
    EXPECT_EQ(s.cycle(std::string("\x02\x20\x20\x20"
                                  "0\xFF"
                                  "1234",
                                  10)),
              1234);
}

// Real time: the second RCOMM has no bytes, waits at least 4 s, then reports NoSignal, and close
// shows the message and takes no weight.
TEST(OverAPty, NoByteForFourSecondsLosesTheSignal) {
    PtySession s;
    s.cycle(frame(10));
    auto t0 = std::chrono::steady_clock::now();
    s.session->RCOMM();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 4s);
    EXPECT_EQ(s.session->state(), ReadingState::NoSignal);
    EXPECT_FALSE(s.session->close(s.ui).accepted);
    EXPECT_EQ(s.ui.lastText(), "Out of weighing signal !");
}

// The port is opened directly, without a factory. An empty READCOMM returns 0 and leaves the
// caller's buffer untouched.
TEST(OverAPty, TheRingKeepsTheLast2048BytesAndReadcommNeverWaits) {
    PtyPair pty;
    auto port = platform::DevicePort::open(pty.slavePath);
    ASSERT_TRUE(port);
    std::string buf(16, '.');
    ports::SerialPort* p = port.get();
    EXPECT_EQ(ports::READCOMM(p, buf), 0u);
    EXPECT_EQ(buf, std::string(16, '.'));

    std::string data;
    for (int i = 0; i < 5000; ++i) data += static_cast<char>(i % 251);
    pty.send(data);
    ports::CommStatus st;
    auto end = std::chrono::steady_clock::now() + 3s;
    // Wait until the reader thread has taken everything (the ring stays full).
    std::uint32_t last = 0;
    while (std::chrono::steady_clock::now() < end) {
        ports::GETCOMMERROR(p, &st);
        std::this_thread::sleep_for(100ms);
        // Stops once two readings about 100 ms apart both show 2048, meaning the reader thread has
        // taken all input and the ring has stayed full.
        if (st.bytesIn == 2048 && last == 2048) break;
        last = st.bytesIn;
    }
    std::string out(4096, '\0');
    ASSERT_EQ(ports::READCOMM(p, out), 2048u);
    // Only the newest 2048 of the 5000 bytes remain; the oldest 2952 were overwritten.
    EXPECT_EQ(out.substr(0, 2048), data.substr(5000 - 2048));
}

TEST(OverAPty, APortIsOpenedByOneOpenerOnly) {
    PtyPair pty;
    auto first = platform::DevicePort::open(pty.slavePath);
    ASSERT_TRUE(first);
    EXPECT_FALSE(platform::DevicePort::open(pty.slavePath));
    // Another process cannot open it either.
    pid_t child = ::fork();
    // `_exit` ends the child without running the parent's atexit handlers or flushing its copied
    // stdio buffers. Exit code 0 means the child's open failed.
    if (child == 0) _exit(platform::DevicePort::open(pty.slavePath) ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first.reset();
    EXPECT_TRUE(platform::DevicePort::open(pty.slavePath));
    EXPECT_FALSE(platform::DevicePort::open("/nonexistent/tty"));
    // A path that is not a terminal is refused as well as a missing one.
    EXPECT_FALSE(platform::DevicePort::open("/dev/null"));  // not a terminal
}

// `ioPort` 2 reaches the second device slot, which is the pty here.
TEST(OverAPty, OutputControllerExchangeWithTheRealClock) {
    PtyPair pty;
    ScaleSettings scales;
    scales.devices[1] = pty.slavePath;
    OutputSettings outs;
    outs.ioPort = 2;
    platform::SystemPortFactory ports(scales.devices);
    ports::SystemClock clock;
    OutputController ctl(outs, scales, ports, clock);

    std::thread controller([&] {
        std::string got = pty.receive("\r\n", 3000);
        // Replies only after a full CRLF-ended command arrived; an empty result means the 3 s wait
        // ran out.
        if (!got.empty()) pty.send("OK\r\n");
    });
    auto t0 = std::chrono::steady_clock::now();
    ctl.OUTPORTIO(6);
    auto answered = std::chrono::steady_clock::now() - t0;
    controller.join();
    EXPECT_LT(answered, 2s);  // ended by the reply, not by the time limit

    // This thread consumes the command but never replies. Its 2.5 s limit outlasts the
    // controller's wait, so OUTPORTIO must end by its own time limit.
    std::thread silent([&] { pty.receive("never", 2500); });
    t0 = std::chrono::steady_clock::now();
    ctl.OUTPORTIO(6);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 2s);
    silent.join();
}

TEST(OverAPty, ScommSendsTheResponseLine) {
    PtyPair pty;
    ScaleSettings scales;
    scales.devices[0] = pty.slavePath;
    platform::SystemPortFactory ports(scales.devices);
    ports::SystemClock clock;
    std::string got;
    std::thread reader([&] { got = pty.receive("\r\n", 3000); });
    // Scale 1 writes to `devices[0]`, and the text goes out followed by CRLF.
    SCOMM(ports, scales, clock, 1, "Truck In,0000000123,Truck No.70-1234");
    reader.join();
    EXPECT_EQ(got, "Truck In,0000000123,Truck No.70-1234\r\n");
}

// Binding to port 0 of loopback lets the kernel choose a free port, which getsockname then
// reports. The backlog of 4 lets a connect finish before accept is called.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd, 4);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~Listener() { ::close(fd); }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port); }
};

TEST(OverTcp, AnIndicatorOnTheNetworkIsReadLikeASerialOne) {
    Listener l;
    ScaleSettings settings;
    settings.devices[0] = l.address();
    settings.operatorAccepts = true;
    platform::SystemPortFactory serial(settings.devices);
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::RecordingUi ui;
    ReadingSession s(settings, {serial, clock, sound});
    s.open();
    ASSERT_TRUE(s.timerRunning());
    // The session still holds the address, so a second opener is refused.
    EXPECT_FALSE(serial.open("COM1", 1024, 1024));  // one opener per address
    int conn = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    std::string f = frame(-450) + frame(7);
    (void)!::write(conn, f.data(), f.size());
    std::this_thread::sleep_for(50ms);
    s.RCOMM();
    // Both frames arrive in one write; only the first is taken.
    EXPECT_EQ(s.weight(), -450);
    ::close(conn);
    s.close(ui);

    // Writing to a connection the other side has closed is an error, never a signal
    // that ends the program.
    auto p = serial.open("COM1", 1024, 1024);
    ASSERT_TRUE(p);
    int c2 = ::accept(l.fd, nullptr, nullptr);
    ::close(c2);
    std::this_thread::sleep_for(50ms);
    // Several large writes are made because the first write to a closed peer can still be accepted
    // locally; the error shows on a later one.
    for (int i = 0; i < 3; ++i) ports::WRITECOMM(p.get(), std::string(4096, 'x'));
    std::this_thread::sleep_for(150ms);
    EXPECT_NE(ports::GETCOMMERROR(p.get()) & ports::kCeIoe, 0u);

    ScaleSettings nowhere;
    nowhere.devices[0] = "tcp://127.0.0.1:1";  // nothing listens there
    platform::SystemPortFactory none(nowhere.devices);
    ReadingSlot slot;
    // Connecting to a port with no listener fails, so COPEN reports failure.
    EXPECT_FALSE(COPEN(none, nowhere, 1, slot));
}

}  // namespace
