// scale-sim and `tsdb scale-test` as programs: the virtual indicator read by the reading
// session and by the command line, its commands, its output-controller answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "platform/SystemPortFactory.h"
#include "ports/Clock.h"
#include "ports/Sound.h"
#include "scale/OutputController.h"
#include "scale/ReadingSession.h"
#include "scale/ScaleComm.h"

namespace {

using namespace scale;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Paths of the two built programs under the build tree. Every test runs them as child processes
// through ChildProcess and never links them.
const std::string kSim = std::string(TS_BINARY_DIR) + "/tools/scale-sim/scale-sim";
const std::string kTsdb = std::string(TS_BINARY_DIR) + "/tools/tsdb/tsdb";

struct Sim {
    testsupport::ChildProcess proc;
    std::string where;
    explicit Sim(std::vector<std::string> args)
        : proc(
              [&] {
                  args.insert(args.begin(), kSim);
                  return args;
              }(),
              true) {
        where = proc.readLine().value_or("");
    }
    // Writes one command line to the simulator's input and returns the line waitFor finds for
    // "ok". The tests compare that line whole, e.g. "ok weight 500".
    std::string command(const std::string& c) {
        proc.write(c + "\n");
        return proc.waitFor("ok");
    }
};

// A real ReadingSession on scale slot 0, bound to the given device through SystemPortFactory.
// Operator acceptance is on and the timer period is 100 ms. `minus` goes into settings.minus as
// given, and the TCP test matches it to the simulator's --minus. The constructor already opens the
// session, so the tests can check timerRunning straight away.
struct Reader {
    ScaleSettings settings;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    std::unique_ptr<platform::SystemPortFactory> ports;
    std::unique_ptr<ReadingSession> session;
    explicit Reader(const std::string& device, std::string minus = "0") {
        settings.devices[0] = device;
        settings.minus = std::move(minus);
        settings.operatorAccepts = true;
        settings.timerMs = 100;
        ports = std::make_unique<platform::SystemPortFactory>(settings.devices);
        session = std::make_unique<ReadingSession>(settings, ReadingServices{*ports, clock, sound});
        session->open();
    }
    // Drives the session by hand instead of by a timer. It sleeps one timer period (100 ms) so
    // that frames can arrive, calls RCOMM once, and returns the state after it.
    ReadingState cycle() {
        clock.sleepMs(settings.timerMs);
        session->RCOMM();
        return session->state();
    }
    // Cycles until the weight read is `w` (frames sent before a command may still wait).
    bool reaches(std::int64_t w, int maxCycles = 5) {
        // With the default of 5 cycles at 100 ms each, this allows about half a second for the new
        // weight to show.
        for (int i = 0; i < maxCycles; ++i)
            if (cycle(), session->weight() == w) return true;
        return false;
    }
    // Cycles until the weight is stable (frames sent before a command may still wait).
    bool settles(int maxCycles = 12) {
        // The default 12 cycles give about 1.2 s, which leaves room for any frames still queued
        // after the last command.
        for (int i = 0; i < maxCycles; ++i)
            if (cycle() == ReadingState::Stable) return true;
        return false;
    }
};

TEST(ScaleSim, ItsFramesAreReadAndFollowItsCommands) {
    Sim sim({"--weight", "12340", "--rate", "20"});
    // rfind with position 0 is a starts-with check. On failure the message prints the actual
    // device.
    ASSERT_EQ(sim.where.rfind("/dev/pts/", 0), 0u) << sim.where;
    Reader r(sim.where);
    ASSERT_TRUE(r.session->timerRunning());
    EXPECT_TRUE(r.settles());
    EXPECT_EQ(r.session->weight(), 12340);

    // "negative" flips the sign of the weight the simulator sends, and the answer names the new
    // value.
    EXPECT_EQ(sim.command("negative"), "ok weight -12340");
    EXPECT_TRUE(r.reaches(-12340));
    // For six further cycles the negative weight keeps its value while the session reports
    // NotStable each time.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.cycle(), ReadingState::NotStable);
    EXPECT_EQ(r.session->weight(), -12340);

    EXPECT_EQ(sim.command("w 500"), "ok weight 500");
    // With motion 40 the simulator's weight swings, so none of the next ten cycles may report a
    // stable weight.
    EXPECT_EQ(sim.command("motion 40"), "ok motion 40");
    r.cycle();  // a frame sent before the command may still wait
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.cycle(), ReadingState::NotStable);
    sim.command("motion 0");
    // Garbage is sent before each frame; the in-process simulator test shows it never holds a 0x02
    // byte. The reader must still pick out the frames of 500 and settle on them.
    EXPECT_EQ(sim.command("garbage 300"), "ok garbage 300");
    EXPECT_TRUE(r.settles());
    EXPECT_EQ(r.session->weight(), 500);

    EXPECT_EQ(sim.command("stop"), "ok stopped");
    // 200 ms covers two timer periods, so everything the simulator sent before stopping has
    // arrived. The two cycles then drain that data, and the second one finds the line silent.
    std::this_thread::sleep_for(200ms);
    r.cycle();  // what was already received
    r.cycle();
    EXPECT_EQ(r.session->state(), ReadingState::NoSignal);
}

TEST(ScaleSim, ActsAsTheOutputControllerAndRecordsWhatItReceives) {
    // Each process uses its own file name so that parallel runs do not collide. The file is
    // removed first so that stale content cannot satisfy the line reads below.
    fs::path record = fs::temp_directory_path() / ("sim-record-" + std::to_string(::getpid()));
    fs::remove(record);
    Sim sim({"--controller", "--stopped", "--record", record.string()});
    ScaleSettings scales;
    scales.devices[1] = sim.where;
    OutputSettings outs;
    // I/O port 2 and the port argument 2 given to SCOMM below both reach the device placed in
    // devices[1], so the simulator is the one that receives them.
    outs.ioPort = 2;
    platform::SystemPortFactory ports(scales.devices);
    ports::SystemClock clock;
    OutputController ctl(outs, scales, ports, clock);
    auto t0 = std::chrono::steady_clock::now();
    // The call must come back within 2 s. In controller mode the simulator answers each command
    // line it receives with "OK\r\n".
    ctl.OUTPORTIO(17);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    // The simulator reports each received line as "rx " followed by its bytes, with bytes outside
    // plain text written as \xNN escapes.
    EXPECT_EQ(sim.proc.waitFor("rx"), "rx \\x02\\xFF0001");

    SCOMM(ports, scales, clock, 2, "Truck In,0000000123,Truck No.70-1234,date:05/03/2022");
    EXPECT_EQ(sim.proc.waitFor("rx"), "rx Truck In,0000000123,Truck No.70-1234,date:05/03/2022");
    std::ifstream in(record);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    // The literal is split because "\xFF0001" would read as one hex escape. The explicit length of
    // 6 keeps all six raw bytes.
    EXPECT_EQ(l1, std::string("\x02\xFF"
                              "0001",
                              6));
    EXPECT_EQ(l2, "Truck In,0000000123,Truck No.70-1234,date:05/03/2022");
    fs::remove(record);
}

TEST(ScaleSim, ListensOnTcp) {
    // "--tcp 0" leaves the choice of port to the system; the printed address says which port was
    // taken, and the reader connects to it.
    Sim sim({"--tcp", "0", "--weight", "7000", "--minus", "2"});
    ASSERT_EQ(sim.where.rfind("tcp://127.0.0.1:", 0), 0u) << sim.where;
    Reader r(sim.where, "2");
    ASSERT_TRUE(r.session->timerRunning());
    // Five cycles are run without checking the state in between; only the weight read afterwards
    // matters.
    for (int i = 0; i < 5; ++i) r.cycle();
    EXPECT_EQ(r.session->weight(), 7000);
    sim.command("negative");
    EXPECT_TRUE(r.reaches(-7000));
}

TEST(ScaleSim, RefusesBadOptionsAndExplainsItself) {
    std::vector<std::string> lines;
    // --help must exit with 0 and start its output with the usage line. A rate of 0 is refused
    // with exit code 2.
    testsupport::ChildProcess help({kSim, "--help"});
    EXPECT_EQ(help.finish(lines), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("usage: scale-sim", 0), 0u);
    testsupport::ChildProcess bad({kSim, "--rate", "0"});
    lines.clear();
    EXPECT_EQ(bad.finish(lines), 2);
}

// tsdb scale-test with a TRUCK.INI whose [Ports] lead to virtual indicators.
struct ScaleTestCommand : ::testing::Test {
    // A directory per process id, created before each test and removed with its contents
    // afterwards.
    fs::path dir = fs::temp_directory_path() / ("scale-test-cmd-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string ini(const std::string& text) {
        fs::path p = dir / "TRUCK.INI";
        // The temporary stream is flushed and closed at the end of this statement, so tsdb finds
        // the whole text when it starts.
        std::ofstream(p) << text;
        return p.string();
    }
    // Runs "tsdb scale-test" with the given arguments, collects its output lines and returns its
    // exit code.
    int run(std::vector<std::string> args, std::vector<std::string>& lines) {
        args.insert(args.begin(), {kTsdb, "scale-test"});
        testsupport::ChildProcess p(args);
        return p.finish(lines);
    }
};

TEST_F(ScaleTestCommand, PrintsEachCycleAndTheAcceptedWeight) {
    Sim sim({"--weight", "12340", "--rate", "20"});
    std::string path = ini("[Comm]\nTimer=100\n[Ports]\nCOM1=" + sim.where + "\n");
    std::vector<std::string> lines;
    EXPECT_EQ(run({"--ini", path}, lines), 0);
    ASSERT_GE(lines.size(), 5u);
    // Each cycle line is "<weight>\t<state>". The stable cycle shows state 2, and the last line
    // gives the accepted weight and the scale number, here 1 for COM1.
    EXPECT_EQ(lines[lines.size() - 2], "12340\t2");
    EXPECT_EQ(lines.back(), "ACCEPTED\t12340\t1");
    // Every line before those two must end in state 1 after its first tab.
    for (size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].substr(lines[i].find('\t')), "\t1");
    // The start-up read wrote the missing keys back, as the program does.
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The INI written above has no "Stable=" key, so finding "Stable=3" shows that tsdb added it.
    EXPECT_NE(all.find("Stable=3"), std::string::npos);
}

TEST_F(ScaleTestCommand, TwoScalesAddedGiveScaleNumberNine) {
    Sim a({"--weight", "7000", "--rate", "20"});
    Sim b({"--weight", "5340", "--rate", "20"});
    std::string path = ini("[Comm]\nTimer=100\nDefault=123\n[Ports]\nCOM2=" + a.where + "\nCOM3=" + b.where + "\n");
    std::vector<std::string> lines;
    EXPECT_EQ(run({"--ini", path, "--scale", "+"}, lines), 0);
    ASSERT_FALSE(lines.empty());
    // With "--scale +" the two indicators are added, 7000 + 5340 = 12340, and the scale number
    // reported is 9.
    EXPECT_EQ(lines.back(), "ACCEPTED\t12340\t9");
}

TEST_F(ScaleTestCommand, SignalLossAndPortErrorsHaveTheirOwnExitCodes) {
    Sim quiet({"--stopped"});
    std::vector<std::string> lines;
    // A simulator that never sends gives exit code 2 and the single line "SIGNAL LOST".
    EXPECT_EQ(run({"--ini", ini("[Ports]\nCOM1=" + quiet.where + "\n")}, lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"SIGNAL LOST"}));
    lines.clear();
    // A device that cannot be opened gives exit code 3 and the single line "PORT ERROR".
    EXPECT_EQ(run({"--ini", ini("[Ports]\nCOM4=/dev/nonexistent-tty\n"), "--scale", "4"}, lines), 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"PORT ERROR"}));
    lines.clear();
    // A setting string the port layer refuses is a port error too.
    EXPECT_EQ(run({"--ini", ini("[Comm]\nPort#1=09600,E,9,1,002,005,005\n[Ports]\nCOM1=" + quiet.where + "\n")}, lines),
              3);
    lines.clear();
    // An INI that names no scale port, and a run with no --ini, both end with exit code 1.
    EXPECT_EQ(run({"--ini", ini("[Comm]\nDefault=033\n")}, lines), 1);  // the scale must be named
    EXPECT_EQ(run({"--scale", "5"}, lines), 1);
}

}  // namespace
