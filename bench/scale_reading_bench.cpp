// The scale link's costs: one reading cycle (drain the ring, find the frame, decode it),
// and the reader thread's share of a core while a 115,200-baud stream flows into an open
// port (a pseudo-terminal fed at that rate).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/DevicePort.h"
#include "ports/Clock.h"
#include "ports/CommApi.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "scale/Frame.h"
#include "scale/ReadingSession.h"

namespace {

using namespace scale;

std::string frame(std::int64_t w) {
    std::string digits = std::to_string(w);
    return std::string("\x02\x20\x20\x20", 4) + std::string(6 - digits.size(), '0') + digits + "\r";
}

// One cycle with `bytes` of frames waiting since the last one (300 ms of a stream: 33
// bytes at 1,200 baud's worth of frames, 346 at 9,600 baud, 2,048, a full ring, at 115,200).
void BM_ReadingCycle(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    std::string stream;
    while (stream.size() < bytes) stream += frame(12340);
    stream.resize(bytes);
    ScaleSettings settings;
    settings.operatorAccepts = true;
    ports::MemoryPortFactory serial;
    ports::ManualClock clock;
    ports::RecordingSound sound;
    ReadingSession s(settings, {serial, clock, sound});
    s.open();
    ports::MemoryLine& line = serial.line("COM1");
    for (auto _ : state) {
        state.PauseTiming();
        line.send(stream);
        state.ResumeTiming();
        s.RCOMM();
        benchmark::DoNotOptimize(s.weight());
    }
    if (s.weight() != 12340) state.SkipWithError("wrong weight");
}
BENCHMARK(BM_ReadingCycle)->Arg(33)->Arg(346)->Arg(2048);

void BM_DecodeFrame(benchmark::State& state) {
    FrameFormat f;
    const std::string fr = std::string(
        "\x02\x20\x22\x20"
        "012340",
        10);
    for (auto _ : state) benchmark::DoNotOptimize(decodeFrame(fr, f, 0));
}
BENCHMARK(BM_DecodeFrame);

// CPU time (ns) of this process's thread named `name`, or -1.
long long threadCpuNs(const char* name) {
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return -1;
    long long ns = -1;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string c;
        std::getline(comm, c);
        if (c != name) continue;
        std::ifstream sched(base + "/schedstat");
        sched >> ns;
        break;
    }
    ::closedir(d);
    return ns;
}

// A 115,200-baud stream (11,520 bytes a second, in 1 ms pieces) into an open port for three
// seconds, drained every 300 ms as the reading dialog does; reports the reader thread's CPU
// time as a percentage of one core.
void BM_ReaderThreadAt115200(benchmark::State& state) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) || ::unlockpt(master)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::string path = ::ptsname(master);
    double percent = 0;
    for (auto _ : state) {
        auto port = platform::DevicePort::open(path);
        if (!port) {
            state.SkipWithError("cannot open the port");
            break;
        }
        std::string stream;
        while (stream.size() < 40000) stream += frame(12340);
        std::atomic<bool> stop{false};
        std::atomic<long long> sent{0};
        const long long cpu0 = threadCpuNs(platform::FdPort::kThreadName);
        const auto t0 = std::chrono::steady_clock::now();
        std::thread writer([&] {
            size_t at = 0;
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                // 11.52 bytes per millisecond: 11 or 12 bytes per piece.
                size_t n = (sent + 12) * 1000 / 11520 > (sent * 1000 / 11520) + 1 ? 11 : 12;
                if (at + n > stream.size()) at = 0;
                ssize_t w = ::write(master, stream.data() + at, n);
                if (w > 0) {
                    at += static_cast<size_t>(w);
                    sent += w;
                }
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        std::string buf(1024, '\0');
        long long got = 0;
        while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            size_t n;
            while ((n = ports::READCOMM(port.get(), buf)) > 0) got += static_cast<long long>(n);
        }
        stop = true;
        writer.join();
        const long long cpu1 = threadCpuNs(platform::FdPort::kThreadName);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        port.reset();
        percent = (cpu1 - cpu0) / 1e9 / wall * 100.0;
        state.SetIterationTime(wall);
        state.counters["reader_cpu_pct"] = percent;
        state.counters["bytes_per_s"] = sent / wall;
        state.counters["received_per_s"] = got / wall;
    }
    ::close(master);
}
BENCHMARK(BM_ReaderThreadAt115200)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
