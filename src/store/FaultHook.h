#pragma once
// A hook in the file layer for the crash tests: at the Nth write to a table or index file
// from the moment it is armed, the process kills itself (as a power cut or kill -9 would
// stop it, before that write), or the write fails as on a full disk (from then on every
// write that would make a file longer fails too, as it would on a disk that stays full;
// rewriting bytes a file already has still works). Unarmed it costs one test of a flag.
//
// It also stands in for a power cut (PowerCut). From the moment it is armed it keeps, for
// every file the process writes or maps, the bytes the file held at its last flush to
// disk: everything written since is held back, as the kernel's cache would hold it. At the
// Nth write or flush (before it), or at cutNow(), the power fails: what each file holds now and
// what it held at its last flush are written to a dump file (TS_FAULT_DUMP, or the one
// given to arm()) and the process ends at once (_exit(kCutExit)), with no destructor run
// and no lock given back in order. The test then makes each file as the disk could hold
// it after the cut (applyCut): its flushed bytes with any subset of the held-back
// sectors, whole runs of them or torn at any sector boundary. Renaming and making files
// are taken as done at once (the folder's flush is not modelled).
//
// A test arms it with arm(); a program started by a test or a script is armed by the
// environment variable TS_FAULT, read once at start: "kill@N", "full@N", "cut@N" (with
// TS_FAULT_DUMP naming the dump) or "count" (count the writes, fail none). A program
// armed so counts the writes of the whole-file writer (ports/WholeFile.h: each write of
// bytes and each rename into place) among them.
#include <cstdint>
#include <string>
#include <vector>

namespace store::fault {

enum class Kind { Count, Kill, DiskFull, PowerCut };

// The exit status of a process the power cut stopped.
constexpr int kCutExit = 77;

// Set while armed; the file layer tests it before every write.
extern bool armed;

// From now on, the `nth` write (1: the next one) kills the process or fails; Count only
// counts.
void arm(Kind kind, long nth = 0, const std::string& dump = {});
void disarm();
// Writes counted since arm(), and flushes.
long writesSeen();
long flushesSeen();

// Called by the file layer before a write of `n` bytes, `room` of which rewrite bytes the
// file already has (the rest make it longer); truncates count as writes with n = room =
// 0. Returns how many bytes may be written, n when the write goes on as asked; fewer means
// the disk is full after that many. Does not return when the process is to be killed.
unsigned long beforeWrite(unsigned long n, unsigned long room);

}  // namespace store::fault

namespace store::fault {

// Called by the file layer, while armed, before it changes a file through `fd` (a write,
// a truncation, a writable mapping), before it flushes one to disk and after it did. A
// flush is a moment the power may fail too: for a power cut, writes and flushes are
// counted together (the Nth of them).
void changing(int fd);
void beforeFlush();
void flushed(int fd);

// The power fails now (when armed for it): the dump is written and the process ends.
// Otherwise nothing happens.
void cutNow();

// One file in a dump: its name, what it held at its last flush and what it holds at the cut.
struct CutFile {
    std::string path;
    std::string flushed;
    std::string current;
};
std::vector<CutFile> readCut(const std::string& dumpPath);

// The sector, the unit the disk writes whole.
constexpr std::size_t kSector = 512;

// Writes each file as the disk may hold it after the cut: `seed` 0 keeps none of the
// held-back sectors, 1 keeps them all, any other value a random choice (each run of
// changed sectors dropped, kept whole or torn, a shortened file cut or not). Returns how
// many held-back sectors were kept.
std::size_t applyCut(const std::vector<CutFile>& files, std::uint64_t seed);

}  // namespace store::fault
