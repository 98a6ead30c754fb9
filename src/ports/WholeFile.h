#pragma once
// A file written whole or not at all. Every file the program writes from start to end (PDF
// and CSV outputs, backups, exports, edited texts, copies, TRUCK.INI) is written through
// this one writer, so they all get the same guarantees:
//
// - The bytes go to a side file in the target's folder, named `<name>.<random>.part` and
//   made new and exclusive (O_CREAT|O_EXCL|O_NOFOLLOW): a symlink, a FIFO or any other
//   file already standing under a side name is neither followed nor opened, and the name
//   is not predictable, so nothing planted in a shared folder redirects or blocks a write.
// - While it is written, only its owner may read it. commit() flushes it to the disk,
//   gives it the mode of the file it replaces (a new file gets 0666 less the umask) and
//   its owner when the system allows, renames it over the target and then flushes the
//   folder.
// - On any failure (the side file not made, a short write, a full disk, a flush or the
//   rename refused) the target is left exactly as it was, the side file is removed, and
//   the error is kept (error(), and errno after the call that failed).
//
// A kill before commit() leaves the old file, or none, and at most a side file named as
// above, which the next writer of the same target removes (a writer holds a lock on its
// side file, so only side files nobody holds, older than a few seconds, go); a program
// picking up finished files never sees half of one under its name. A
// target that is a symlink is replaced by the new file, not written through.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace ports {

// Makes a new side file beside `target`, named `<name>.<random><suffix>`, new and exclusive
// (O_CREAT|O_EXCL|O_NOFOLLOW) and opened with `access` (O_WRONLY or O_RDWR): a symlink, a
// FIFO or any other file standing under a name is never followed or opened, and the name
// cannot be guessed beforehand. Returns its descriptor and sets `side`, or -1 with errno
// set (and `side` empty). The one name maker of the program's side files.
int createSideFile(const std::string& target, const char* suffix, int access, std::string& side);

class WholeFile {
public:
    // Makes the side file beside `target` at once; failed() tells when it could not.
    explicit WholeFile(std::string target);
    // Removes the side file when commit() was not reached.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    const std::string& target() const { return target_; }
    // The side file, for a writer that has to open it by name (a table's writer): it
    // exists already and is this writer's; commit() renames it only while the name still
    // holds the file made here.
    const std::string& sidePath() const { return side_; }

    // Appends bytes (kept in a buffer and written in large pieces). False, with errno set,
    // once anything has failed; every later call fails the same way.
    bool write(std::string_view bytes);
    // A stream that writes through write(): for writers of text in pieces.
    std::ostream& stream();
    // Bytes given to write() so far.
    std::uint64_t size() const { return size_; }

    // Puts the file in place; false with errno set when it could not (the target as it
    // was, the side file removed). A flush of the folder that fails after the rename does
    // not undo the write.
    bool commit();
    // Gives up: the side file is removed, the target untouched.
    void abandon();

    bool failed() const { return error_ != 0; }
    bool committed() const { return committed_; }
    // The errno of the first failure, 0 while none.
    int error() const { return error_; }

    // For tests: a step of every writer at which a failure can be made to happen.
    enum class Step { Create, Write, Sync, Rename };
    // Called before each step; a non-zero errno makes that step fail as the system would
    // with it (a write fails after half its bytes, as on a disk that fills). Empty: none.
    static void setFaultHook(std::function<int(Step)> hook);

private:
    bool fail(int err);
    bool flushBuffer();
    void removeSide();

    std::string target_, side_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    mode_t mode_ = 0;  // of a new file
    int error_ = 0;
    bool committed_ = false;
    std::uint64_t size_ = 0;
    std::string buffer_;
    class StreamBuf;
    std::unique_ptr<StreamBuf> buf_;
    std::unique_ptr<std::ostream> stream_;
};

// Writes `bytes` as the whole of `path` through a WholeFile; false with errno set.
bool writeWhole(const std::string& path, std::string_view bytes);

// Copies a file byte for byte through a WholeFile; false with errno set (the target as it
// was).
bool copyWhole(const std::string& from, const std::string& to);

}  // namespace ports
