// scale-sim: a virtual scale indicator. It opens a pseudo-terminal (or listens on a TCP
// port), prints where to reach it on the first line of its standard output, and sends
// weight frames continuously; commands on its standard input change what it sends. It
// can also act as the output controller and records every line it receives.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Simulator.h"
#include "scale/PortSetting.h"

namespace {

// Set by the signal handler and read by the main loop at the top of each pass; volatile
// sig_atomic_t is the type a handler may write and the loop may see changed.
volatile sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// Printed by --help, followed by the simulator's own list of commands.
const char* kUsage =
    "usage: scale-sim [OPTIONS]\n"
    "A virtual scale indicator on a pseudo-terminal (default) or a TCP port. The first line\n"
    "of standard output is where to reach it: the pseudo-terminal's path, or\n"
    "tcp://ADDRESS:PORT; put it in TRUCK.INI [Ports] (for example COM1=/dev/pts/3).\n"
    "Then each command is acknowledged with a line \"ok ...\" or \"error ...\", and each\n"
    "line received is shown as \"rx <line>\" (bytes outside printable ASCII as \\xNN).\n"
    "\n"
    "Options:\n"
    "  --setting S        port setting string, default 09600,E,7,1,002,005,005\n"
    "                     (start character, header length, weight length are used)\n"
    "  --statbit N        position of the status character in the frame (default 3)\n"
    "  --minus M          sign mode: 0 status bit of value 2, 2 \"<\" at position 5,\n"
    "                     3 the status bit at --signbit (default 0)\n"
    "  --signbit N        bit position 1-8 of the sign for --minus 3 (default 7)\n"
    "  --rate HZ          frames per second (default 10)\n"
    "  --weight N         starting weight (default 0)\n"
    "  --trailer HEX|none bytes after each frame (default 0D)\n"
    "  --stopped          start without sending frames\n"
    "  --controller       answer each output command (02 FF xxxx CR LF) with OK CR LF\n"
    "  --reply-delay-ms N wait before answering (default 0)\n"
    "  --record FILE      append every line received to FILE\n"
    "  --tcp PORT         listen on a TCP port instead (0 picks a free one)\n"
    "  --bind ADDRESS     address to listen on with --tcp (default 127.0.0.1)\n"
    "  --link PATH        also make PATH a symbolic link to the pseudo-terminal\n"
    "  --seed N           seed of the noise and garbage (default 1)\n"
    "  --help             this text\n"
    "\n";

// Defaults match the usage text: the trailer "\r" is the byte 0D, and tcpPort -1 selects the
// pseudo-terminal, while 0 asks the system for a free port.
struct Options {
    std::string setting = "09600,E,7,1,002,005,005";
    int statbit = 3, signbit = 7;
    std::string minus = "0";
    double rate = 10;
    long long weight = 0;
    std::string trailer = "\r";
    bool stopped = false, controller = false;
    int replyDelayMs = 0;
    std::string record, bind = "127.0.0.1", link;
    int tcpPort = -1;
    unsigned seed = 1;
};

// Exit code 2 marks a bad option or a failed setup, so a caller can tell it apart from a normal
// end (0).
[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "scale-sim: %s\n", msg.c_str());
    std::exit(2);
}

// Options that take a value consume the next argument. Every error ends the program in die, so the
// result is always true.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        // Base 10 with the whole string used: "12" gives 12, while "", "12x" or "0x10" end the
        // program.
        auto number = [&]() -> long long {
            std::string v = value();
            char* end = nullptr;
            long long n = std::strtoll(v.c_str(), &end, 10);
            if (v.empty() || *end) die(a + " needs a whole number");
            return n;
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(scalesim::Simulator::kCommands, stdout);
            std::exit(0);
        } else if (a == "--setting")
            o.setting = value();
        else if (a == "--statbit")
            o.statbit = static_cast<int>(number());
        else if (a == "--signbit")
            o.signbit = static_cast<int>(number());
        else if (a == "--minus")
            o.minus = value();
        else if (a == "--rate") {
            // strtod without an end check reads "abc" as 0, which the test then rejects; the
            // negated comparison also rejects NaN.
            std::string v = value();
            o.rate = std::strtod(v.c_str(), nullptr);
            if (!(o.rate > 0) || o.rate > 1000) die("--rate needs 0 < HZ <= 1000");
        } else if (a == "--weight")
            o.weight = number();
        else if (a == "--trailer") {
            // Two hex digits per byte: "0D0A" becomes the bytes 0x0D 0x0A. "none" leaves the
            // trailer empty, so frames go out with nothing after them.
            std::string v = value();
            o.trailer.clear();
            if (v != "none") {
                if (v.size() % 2) die("--trailer needs hex bytes, e.g. 0D0A");
                for (size_t k = 0; k < v.size(); k += 2)
                    o.trailer += static_cast<char>(std::strtol(v.substr(k, 2).c_str(), nullptr, 16));
            }
        } else if (a == "--stopped")
            o.stopped = true;
        else if (a == "--controller")
            o.controller = true;
        else if (a == "--reply-delay-ms")
            o.replyDelayMs = static_cast<int>(number());
        else if (a == "--record")
            o.record = value();
        else if (a == "--tcp")
            o.tcpPort = static_cast<int>(number());
        else if (a == "--bind")
            o.bind = value();
        else if (a == "--link")
            o.link = value();
        else if (a == "--seed")
            o.seed = static_cast<unsigned>(number());
        else
            die("unknown option " + a + " (see --help)");
    }
    return true;
}

// The pseudo-terminal's master side, its path, and a slave descriptor kept open (raw, no
// echo) so the terminal stays up while the program at the other end opens and closes it.
struct Pty {
    // -1 means not open; in TCP mode main keeps this default, and lineFd never uses the master.
    int master = -1, slave = -1;
    std::string path;
};

// grantpt and unlockpt must succeed before ptsname and opening the slave. Raw mode on the slave
// passes frame bytes unchanged, with no line editing or translation.
Pty openPty() {
    Pty p;
    p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p.master < 0 || ::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0)
        die(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    p.path = ::ptsname(p.master);
    p.slave = ::open(p.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p.slave < 0) die("cannot open " + p.path);
    termios t{};
    ::tcgetattr(p.slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(p.slave, TCSANOW, &t);
    ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
    return p;
}

// With port 0 the kernel picks the port, so getsockname reads back the one bound and returns it in
// actual. SO_REUSEADDR lets a restart bind a port still held by closed connections.
int listenTcp(const std::string& addr, int port, int& actual) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, addr.c_str(), &sa.sin_addr) != 1) die("--bind needs an IPv4 address");
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 4) != 0)
        die("cannot listen on " + addr + ":" + std::to_string(port) + ": " + std::strerror(errno));
    socklen_t len = sizeof sa;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    actual = ntohs(sa.sin_port);
    return s;
}

}  // namespace

// Setup order: options, signals, simulator, then the line. The address is printed only once the
// line exists, and the loop runs until a signal or a quit command.
int main(int argc, char** argv) {
    Options o;
    parseArgs(argc, argv, o);
    // SIGINT and SIGTERM only set gStop, so the loop ends normally and the link is removed.
    // Ignoring SIGPIPE turns a write to a closed peer into an error return.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    scalesim::SimConfig cfg;
    // The frame layout comes from the port setting plus the sign and status options.
    cfg.format = scale::FrameFormat::from(scale::PortSetting::parse(o.setting), o.minus, o.statbit, o.signbit);
    cfg.trailer = o.trailer;
    cfg.rateHz = o.rate;
    cfg.weight = o.weight;
    cfg.sending = !o.stopped;
    cfg.controller = o.controller;
    cfg.seed = o.seed;
    scalesim::Simulator sim(cfg);

    Pty pty;
    int listener = -1, client = -1;
    if (o.tcpPort >= 0) {
        int port = 0;
        listener = listenTcp(o.bind, o.tcpPort, port);
        std::printf("tcp://%s:%d\n", o.bind.c_str(), port);
    } else {
        pty = openPty();
        if (!o.link.empty()) {
            ::unlink(o.link.c_str());
            if (::symlink(pty.path.c_str(), o.link.c_str()) != 0) die("cannot make the link " + o.link);
        }
        std::printf("%s\n", pty.path.c_str());
    }
    // Flushed at once, because standard output may be a pipe and the reader needs the address
    // before anything else.
    std::fflush(stdout);

    std::ofstream record;
    // Opened in append and binary mode, so earlier recordings stay and line bytes are written
    // unchanged.
    if (!o.record.empty()) record.open(o.record, std::ios::app | std::ios::binary);

    using clock = std::chrono::steady_clock;
    // All tick times are seconds since this instant.
    const auto t0 = clock::now();
    auto nextFrame = t0;
    std::string pendingReply;
    auto replyAt = t0;
    std::string stdinBuf;
    bool stdinOpen = true;

    // In TCP mode the line is the connected client (-1 while there is none); otherwise it is the
    // pseudo-terminal master.
    auto lineFd = [&] { return listener >= 0 ? client : pty.master; };
    auto sendBytes = [&](const std::string& bytes) {
        int fd = lineFd();
        if (fd < 0 || bytes.empty()) return;
        ssize_t n = listener >= 0 ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                  : ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EAGAIN && listener < 0) {
            // Nobody reads the terminal: what an unread line would lose is dropped, so a
            // program that opens it later does not see old frames.
            ::tcflush(pty.slave, TCIFLUSH);
            n = ::write(fd, bytes.data(), bytes.size());
        }
        // A failed send in TCP mode drops the client; the next accepted connection becomes the
        // line.
        if (n < 0 && listener >= 0) {
            ::close(client);
            client = -1;
        }
    };

    while (!gStop && !sim.quitRequested()) {
        auto now = clock::now();
        if (now >= nextFrame) {
            // tick receives the elapsed seconds, and whatever it returns, frame or nothing, goes
            // to the line.
            sendBytes(sim.tick(std::chrono::duration<double>(now - t0).count()));
            // Each step uses the simulator's current interval, so a rate changed by a command
            // takes effect at the next frame: 10 Hz gives 0.1 s.
            nextFrame +=
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(sim.intervalSeconds()));
            if (nextFrame < now) nextFrame = now;  // fell behind: no burst to catch up
        }
        if (!pendingReply.empty() && now >= replyAt) {
            sendBytes(pendingReply);
            pendingReply.clear();
        }
        // poll waits until the earlier of the next frame and a due reply. The +1 ms covers the
        // truncation to whole milliseconds: 0.4 ms left becomes 0 + 1 = 1 ms, so the loop does not
        // wake just before the deadline and spin.
        auto wake = nextFrame;
        if (!pendingReply.empty() && replyAt < wake) wake = replyAt;
        int timeout = static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - clock::now()).count() + 1));

        // Rebuilt on each pass because the client descriptor changes as connections come and go.
        std::vector<pollfd> fds;
        if (stdinOpen) fds.push_back({0, POLLIN, 0});
        if (lineFd() >= 0) fds.push_back({lineFd(), POLLIN, 0});
        if (listener >= 0) fds.push_back({listener, POLLIN, 0});
        int r = ::poll(fds.data(), fds.size(), timeout);
        // A timeout, or an interruption by a signal, goes back to the top, where the frame timer
        // and gStop are checked.
        if (r <= 0) continue;
        for (auto& p : fds) {
            if (!p.revents) continue;
            if (p.fd == 0) {
                char buf[4096];
                ssize_t n = ::read(0, buf, sizeof buf);
                if (n <= 0) {
                    stdinOpen = false;  // run on without commands
                    continue;
                }
                stdinBuf.append(buf, static_cast<size_t>(n));
                size_t nl;
                // Only complete lines become commands; a partial line stays in stdinBuf until its
                // newline arrives. An empty acknowledgement prints nothing.
                while ((nl = stdinBuf.find('\n')) != std::string::npos) {
                    std::string ack = sim.command(stdinBuf.substr(0, nl));
                    stdinBuf.erase(0, nl + 1);
                    if (!ack.empty()) std::printf("%s\n", ack.c_str());
                }
                std::fflush(stdout);
            } else if (p.fd == listener) {
                // Accepted non-blocking, so reading a quiet client returns EAGAIN instead of
                // blocking the loop.
                int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (c >= 0) {
                    if (client >= 0) ::close(client);  // the newest connection is the line
                    client = c;
                }
            } else {
                char buf[4096];
                ssize_t n = ::read(p.fd, buf, sizeof buf);
                if (n <= 0) {
                    // In TCP mode, end of stream or any error other than EAGAIN closes the client.
                    // On the pseudo-terminal a failed read is skipped.
                    if (listener >= 0 && (n == 0 || errno != EAGAIN)) {
                        ::close(client);
                        client = -1;
                    }
                    continue;
                }
                std::string reply;
                // receive returns the complete lines in these bytes and adds any answer to reply.
                // Each line is echoed escaped and recorded raw, flushed per line.
                for (const std::string& line : sim.receive(std::string_view(buf, static_cast<size_t>(n)), reply)) {
                    std::printf("rx %s\n", scalesim::escapeBytes(line).c_str());
                    if (record.is_open()) {
                        record << line << '\n';
                        record.flush();
                    }
                }
                std::fflush(stdout);
                if (!reply.empty()) {
                    // Replies accumulate, and the due time restarts from the latest one: with a
                    // 200 ms delay, a second command 100 ms after the first sends both answers
                    // together 200 ms after the second.
                    pendingReply += reply;
                    replyAt = clock::now() + std::chrono::milliseconds(o.replyDelayMs);
                }
            }
        }
    }
    // Runs after a signal or a quit command; an exit through die skips it.
    if (!o.link.empty()) ::unlink(o.link.c_str());
    return 0;
}
