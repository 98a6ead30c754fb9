#pragma once
// Settings files with the semantics of the platform's private-profile strings, which
// TRUCK.INI was written for: [Section] headers and Key=Value lines; section and key names
// match without regard to case; a value is trimmed of surrounding blanks and of one pair
// of matching quotes, and at most 1,022 of its characters are seen. Every read parses
// the file afresh (another workstation may have changed it); every write changes one
// key and keeps the rest of the file as it was: other sections, unknown keys, comments,
// blank lines, order, line endings. Bytes are kept as they are (code page 874). The file
// is written whole (ports/WholeFile.h): another station reads the old settings or the
// new ones, never a part.
#include <optional>
#include <string>
#include <string_view>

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
    // Sets section/key to value, creating the file, the section or the key when needed.
    // Returns false, with errno set, when the file cannot be written (its folder read-only,
    // a full disk, ...); the file is then as it was.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    // The path a command-line argument names: ".ini" appended when the file name has no dot.
    static std::string pathFromArgument(std::string_view arg);

private:
    std::string path_;
};

}  // namespace ports
