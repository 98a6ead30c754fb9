#include "store/FaultHook.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "ports/WholeFile.h"

namespace store::fault {

namespace {

Kind kind_ = Kind::Count;
long nth_ = 0;
std::atomic<long> seen_{0};
std::atomic<long> flushes_{0};
bool full_ = false;  // the disk filled up at the nth write and stays full
std::string dump_;   // where a power cut writes what the files held

// A file the power cut is to treat: a descriptor of its own (never closed: closing one
// would drop the process's locks on the file) and what it held at its last flush.
struct Held {
    int fd;
    std::string flushed;
};
std::mutex mu_;
std::map<std::pair<dev_t, ino_t>, Held>& held() {
    static auto* m = new std::map<std::pair<dev_t, ino_t>, Held>;  // lives to the cut
    return *m;
}

std::string readAll(int fd) {
    std::string s;
    char buf[65536];
    for (off_t at = 0;;) {
        ssize_t r = ::pread(fd, buf, sizeof buf, at);
        if (r <= 0) break;
        s.append(buf, static_cast<std::size_t>(r));
        at += r;
    }
    return s;
}

// TS_FAULT, read once when the program starts.
bool fromEnvironment() {
    const char* v = std::getenv("TS_FAULT");
    if (!v || !*v) return false;
    std::string s(v);
    if (s == "count") {
        arm(Kind::Count);
        return true;
    }
    auto at = s.find('@');
    if (at == std::string::npos) return false;
    long n = std::strtol(s.c_str() + at + 1, nullptr, 10);
    std::string what = s.substr(0, at);
    if (n <= 0 || (what != "kill" && what != "full" && what != "cut")) return false;
    const char* dump = std::getenv("TS_FAULT_DUMP");
    if (what == "cut" && (!dump || !*dump)) return false;
    arm(what == "kill" ? Kind::Kill : what == "full" ? Kind::DiskFull : Kind::PowerCut, n, dump ? dump : "");
    return true;
}

void putString(std::ofstream& out, const std::string& s) {
    std::uint64_t n = s.size();
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

bool getString(std::ifstream& in, std::string& s) {
    std::uint64_t n = 0;
    if (!in.read(reinterpret_cast<char*>(&n), sizeof n)) return false;
    s.resize(n);
    return static_cast<bool>(in.read(s.data(), static_cast<std::streamsize>(n)));
}

// A program armed from the environment counts the writes of its whole files (outputs,
// TRUCK.INI) with those of its tables: each write of bytes and each rename into place is
// one, killed before it or failed as on a full disk.
bool wholeFilesToo() {
    ports::WholeFile::setFaultHook([](ports::WholeFile::Step step) {
        if (!armed || (step != ports::WholeFile::Step::Write && step != ports::WholeFile::Step::Rename)) return 0;
        return beforeWrite(1, 0) < 1 ? ENOSPC : 0;
    });
    return true;
}

}  // namespace

bool armed = false;
[[maybe_unused]] static const bool fromEnv = fromEnvironment() && wholeFilesToo();

void arm(Kind kind, long nth, const std::string& dump) {
    kind_ = kind;
    nth_ = nth;
    seen_ = 0;
    flushes_ = 0;
    full_ = false;
    dump_ = dump;
    armed = true;
}

void disarm() {
    armed = false;
    full_ = false;
}

long writesSeen() { return seen_ - (kind_ == Kind::PowerCut ? flushes_.load() : 0); }
long flushesSeen() { return flushes_; }

void beforeFlush() {
    ++flushes_;
    if (kind_ == Kind::PowerCut && ++seen_ == nth_) cutNow();
}

unsigned long beforeWrite(unsigned long n, unsigned long room) {
    const long seen = ++seen_;
    if (kind_ == Kind::Kill && seen == nth_) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    if (kind_ == Kind::PowerCut && seen == nth_) cutNow();
    if (kind_ == Kind::DiskFull && seen >= nth_) {
        // The nth write fails whatever it writes (having written what fits in the file
        // already, or nothing); later ones only where they need room.
        if (seen == nth_) {
            full_ = true;
            return room < n ? room : 0;
        }
        if (full_ && room < n) return room;
    }
    return n;
}

void changing(int fd) {
    if (kind_ != Kind::PowerCut) return;
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> g(mu_);
    auto key = std::make_pair(st.st_dev, st.st_ino);
    if (held().count(key)) return;
    // First seen: what it holds now was on disk before the test began.
    int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (own < 0) return;
    held()[key] = Held{own, readAll(own)};
}

void flushed(int fd) {
    if (kind_ != Kind::PowerCut) return;
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> g(mu_);
    auto it = held().find(std::make_pair(st.st_dev, st.st_ino));
    if (it != held().end()) it->second.flushed = readAll(it->second.fd);
}

void cutNow() {
    if (!armed || kind_ != Kind::PowerCut) return;
    std::lock_guard<std::mutex> g(mu_);
    {
        std::ofstream out(dump_, std::ios::binary | std::ios::trunc);
        for (auto& [key, h] : held()) {
            char link[4096];
            ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(h.fd)).c_str(), link, sizeof link - 1);
            if (n <= 0) continue;
            std::string path(link, static_cast<std::size_t>(n));
            if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) continue;
            putString(out, path);
            putString(out, h.flushed);
            putString(out, readAll(h.fd));
        }
    }
    ::_exit(kCutExit);
}

std::vector<CutFile> readCut(const std::string& dumpPath) {
    std::vector<CutFile> files;
    std::ifstream in(dumpPath, std::ios::binary);
    CutFile f;
    while (getString(in, f.path) && getString(in, f.flushed) && getString(in, f.current)) files.push_back(f);
    return files;
}

std::size_t applyCut(const std::vector<CutFile>& files, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::size_t kept = 0;
    for (const CutFile& f : files) {
        const std::string& a = f.flushed;
        const std::string& b = f.current;
        std::string out = a;
        const std::size_t end = std::max(a.size(), b.size());
        // A shorter file: the truncation reached the disk or not.
        const bool cut = b.size() < a.size() && (seed == 1 || (seed != 0 && rng() % 2 == 0));
        if (cut) out.resize(b.size());
        const std::size_t sectors = (std::min(end, cut ? b.size() : end) + kSector - 1) / kSector;
        auto differs = [&](std::size_t s) {
            std::size_t from = s * kSector, to = std::min(from + kSector, end);
            if (to > a.size() || to > b.size()) return from < b.size();
            return std::memcmp(a.data() + from, b.data() + from, to - from) != 0;
        };
        for (std::size_t s = 0; s < sectors;) {
            if (!differs(s)) {
                ++s;
                continue;
            }
            std::size_t run = s;
            while (run < sectors && differs(run)) ++run;
            // A run of changed sectors, as a write of them would leave it: not there,
            // all there, or torn (each sector there or not).
            const int mode = seed == 0 ? 0 : seed == 1 ? 1 : static_cast<int>(rng() % 3);
            for (std::size_t k = s; k < run; ++k) {
                if (mode == 0 || (mode == 2 && rng() % 2 == 0)) continue;
                std::size_t from = k * kSector, to = std::min(from + kSector, b.size());
                if (out.size() < to) out.resize(to, '\0');
                std::memcpy(out.data() + from, b.data() + from, to - from);
                ++kept;
            }
            s = run;
        }
        std::ofstream w(f.path, std::ios::binary | std::ios::trunc);
        w.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    return kept;
}

}  // namespace store::fault
