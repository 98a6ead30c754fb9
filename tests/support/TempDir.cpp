/*
 * Makes uniquely named temporary folders with mkdtemp and removes them recursively on destruction.
 * It also has whole-file read and write helpers and a scan for ".part" side files.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir(const char* tag, const std::string& base) {
    std::filesystem::path under = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string tmpl = (under / (std::string(tag) + "-XXXXXX")).string();
    // mkdtemp fills in the six X's in place, hence the writable string; it creates the folder with
    // mode 0700.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty stream copy, so the result is "".
    ss << in.rdbuf();
    return ss.str();
}

void TempDir::write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> sideFilesOf(const std::string& target) {
    const std::filesystem::path t(target);
    const std::string prefix = t.filename().string() + ".";
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(t.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        // The part between the dot and ".part" must not be empty: for target w.dbf, "w.dbf.x.part"
        // (12 characters, more than 6 + 5) matches, but "w.dbf..part" (11 characters) does not.
        if (name.size() > prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 5, 5, ".part") == 0)
            found.push_back(name);
    }
    return found;
}

}  // namespace testsupport
