#pragma once
// A file written whole or not at all: its bytes go to a new file beside it (the name +
// ".part"), which is flushed to disk and takes the name only by commit(). A kill or a
// full disk before that leaves the old file, or none, never a part of the new one.
#include <string>
#include <string_view>

namespace maint {

class SafeFile {
public:
    explicit SafeFile(std::string target);
    // Removes the new file when commit() was not reached.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    const std::string& target() const { return target_; }
    // Where the new bytes are written.
    const std::string& building() const { return building_; }
    // Writes `bytes` as the whole new file; false (errno set) when it cannot.
    bool write(std::string_view bytes);
    // Flushes the new file and gives it the target's name; false (errno set) when it
    // cannot (the target is then as it was).
    bool commit();

private:
    std::string target_, building_;
    bool committed_ = false;
};

// Copies a file byte for byte through a SafeFile; false (errno set) on failure.
bool copyWhole(const std::string& from, const std::string& to);

}  // namespace maint
