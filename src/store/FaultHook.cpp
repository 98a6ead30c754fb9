#include "store/FaultHook.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ports/WholeFile.h"

namespace store::fault {

namespace {

Kind kind_ = Kind::Count;
long nth_ = 0;
long seen_ = 0;
bool full_ = false;  // the disk filled up at the nth write and stays full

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
    if (n <= 0 || (what != "kill" && what != "full")) return false;
    arm(what == "kill" ? Kind::Kill : Kind::DiskFull, n);
    return true;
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

void arm(Kind kind, long nth) {
    kind_ = kind;
    nth_ = nth;
    seen_ = 0;
    full_ = false;
    armed = true;
}

void disarm() {
    armed = false;
    full_ = false;
}

long writesSeen() { return seen_; }

unsigned long beforeWrite(unsigned long n, unsigned long room) {
    ++seen_;
    if (kind_ == Kind::Kill && seen_ == nth_) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    if (kind_ == Kind::DiskFull && seen_ >= nth_) {
        // The nth write fails whatever it writes (having written what fits in the file
        // already, or nothing); later ones only where they need room.
        if (seen_ == nth_) {
            full_ = true;
            return room < n ? room : 0;
        }
        if (full_ && room < n) return room;
    }
    return n;
}

}  // namespace store::fault
