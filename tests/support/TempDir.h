#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    // Under the system's temporary folder, or under `base` when given.
    explicit TempDir(const char* tag = "ts-test", const std::string& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return file(name); }

    // The whole content of a file ("" when it cannot be read), and writing one.
    static std::string read(const std::string& file);
    static void write(const std::string& file, const std::string& bytes);

private:
    std::string path_;
};

// The side files of the whole-file writer standing beside `target` (its name, a dot, a
// random part, ".part"): a write that ended, done or failed, leaves none.
std::vector<std::string> sideFilesOf(const std::string& target);

}  // namespace testsupport
