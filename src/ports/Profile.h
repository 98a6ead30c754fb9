#pragma once
// Settings files with the semantics of the platform's private-profile strings, which
// TRUCK.INI was written for: [Section] headers and Key=Value lines; section and key names
// match without regard to case; a value is trimmed of surrounding blanks and of one pair
// of matching quotes, and at most 1,022 of its characters are seen. Every read parses
// the file afresh (another workstation may have changed it); a write changes the keys it
// is given and keeps the rest of the file as it was: other sections, unknown keys,
// comments, blank lines, order, line endings. Bytes are kept as they are (code page 874).
//
// Several stations write the one file: a write takes the file's lock (flock on the
// settings file itself, so no second file has to stand beside it; a writer that waited
// on a file another writer has since replaced takes the lock again on the new one),
// reads the file under it, changes its keys and writes the file whole (ports/WholeFile.h)
// before letting go. So two stations' writes of different keys both stand, and a reader
// sees the old settings or the new ones, never a part. A write that changes no byte
// writes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ports {

class Profile {
public:
    static constexpr size_t kMaxValue = 1022;

    explicit Profile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The value of section/key, or nullopt when the file, the section or the key is absent.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    // The value, or `def` when absent.
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    struct Setting {
        std::string section, key, value;
        bool onlyIfAbsent = false;  // a default: a key the file has already is kept
    };
    // Sets every setting in one write, creating the file, sections and keys when needed
    // (a new section at the end of the file, a new key after its section's last line, in
    // the order given). Returns false, with errno set, when the file cannot be written
    // (its folder or the file itself read-only, a full disk, the lock held by another
    // writer for 10 seconds: EWOULDBLOCK, ...); the file is then as it was.
    bool write(const std::vector<Setting>& settings);
    // Sets one key: write() of one setting.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    // The path a command-line argument names: ".ini" appended when the file name has no dot.
    static std::string pathFromArgument(std::string_view arg);

private:
    std::string path_;
};

}  // namespace ports
