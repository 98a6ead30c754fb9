#pragma once
// A hook in the file layer for the crash tests: at the Nth write to a table or index file
// from the moment it is armed, the process kills itself (as a power cut or kill -9 would
// stop it, before that write), or the write fails as on a full disk (from then on every
// write that would make a file longer fails too, as it would on a disk that stays full;
// rewriting bytes a file already has still works). Unarmed it costs one test of a flag.
//
// A test arms it with arm(); a program started by a test or a script is armed by the
// environment variable TS_FAULT, read once at start: "kill@N", "full@N", or "count"
// (count the writes, fail none). A program armed so counts the writes of the whole-file
// writer (ports/WholeFile.h: each write of bytes and each rename into place) among them.
namespace store::fault {

enum class Kind { Count, Kill, DiskFull };

// Set while armed; the file layer tests it before every write.
extern bool armed;

// From now on, the `nth` write (1: the next one) kills the process or fails; Count only
// counts.
void arm(Kind kind, long nth = 0);
void disarm();
// Writes counted since arm().
long writesSeen();

// Called by the file layer before a write of `n` bytes, `room` of which rewrite bytes the
// file already has (the rest make it longer); truncates count as writes with n = room =
// 0. Returns how many bytes may be written, n when the write goes on as asked; fewer means
// the disk is full after that many. Does not return when the process is to be killed.
unsigned long beforeWrite(unsigned long n, unsigned long room);

}  // namespace store::fault
