/*
 * Decides whether a path may be written as an output by comparing it with every file of the site
 * and with any file open as a table. outputRefusal looks up the target and normalizes its path
 * once; sameFile then matches each site file by device and inode when both files exist, and
 * otherwise by a case-insensitive comparison of normalized paths.
 */
#include "core/OutputTarget.h"

#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "ports/Paths.h"
#include "store/FileInUse.h"
#include "store/SaveJournal.h"
#include "store/Schemas.h"
#include "xbase/Text.h"

namespace core {

namespace {

namespace fs = std::filesystem;

// Every file of the site: its tables with their indexes, the journals beside them, and
// the settings file.
std::vector<std::string> siteFiles(const Context& cx) {
    std::vector<std::string> files;
    for (const store::TableSchema& t : store::siteSchemas()) {
        // The folder is the value of the setting the schema names, blanks trimmed, and is joined
        // to the file name with no separator added.
        const std::string folder(xbase::trimBlanks(cx.text(t.folder)));
        std::vector<std::string> own{folder + t.name + ".dbf"};
        for (const store::IndexDecl& i : t.indexes) own.push_back(folder + i.file + ".ntx");
        for (const std::string& f : own) {
            files.push_back(f);
            // Each table and index file also counts with its save journal path.
            files.push_back(store::SaveJournal::pathFor(f));
        }
    }
    files.push_back(cx.text("VARFILE"));
    return files;
}

// The path as the file system names it, spelled alike whatever way it was given.
std::string normalPath(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(ports::resolvePath(path), ec), ec);
    // weakly_canonical resolves the links of the parts that exist; on any error the path as given,
    // made absolute and lexically normalized, is used without resolving links.
    return ec ? fs::absolute(path, ec).lexically_normal().string() : p.string();
}

bool sameFile(const std::string& a, const struct stat& target, bool targetExists, const std::string& targetPath) {
    struct stat st;
    const std::string resolved = ports::resolvePath(a);
    if (targetExists && ::stat(resolved.c_str(), &st) == 0)
        return st.st_dev == target.st_dev && st.st_ino == target.st_ino;
    // Falls back to text when the target or the site file does not exist yet, so a new output
    // spelled "USERLIST.DBF" is still refused against Userlist.dbf.
    const std::string n = normalPath(a);
    return n.size() == targetPath.size() && ::strcasecmp(n.c_str(), targetPath.c_str()) == 0;
}

}  // namespace

std::optional<std::string> outputRefusal(const Context& cx, const std::string& path) {
    const std::string resolved = ports::resolvePath(path);
    struct stat target {};
    const bool exists = ::stat(resolved.c_str(), &target) == 0;
    const std::string normal = normalPath(path);
    for (const std::string& f : siteFiles(cx))
        if (sameFile(f, target, exists, normal)) return "CANNOT WRITE " + path + ": A FILE OF THE SITE !";
    // Only a file that exists can be open as a table, so a new file is checked against the site's
    // names alone.
    if (exists && store::fileInUse(resolved)) return "CANNOT WRITE " + path + ": A TABLE IN USE !";
    return std::nullopt;
}

}  // namespace core
