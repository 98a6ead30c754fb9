/*
 * Maps paths as callers write them onto this file system. resolvePath turns backslashes into
 * slashes and keeps a path that already exists. Otherwise it rebuilds the path component by
 * component, swapping each component missing under its exact spelling for the entry of its folder
 * that matches it ignoring case. After the first component with no such entry, the rest stay as
 * written. pathExists tests the resolved path.
 */
#include "ports/Paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace ports {

namespace {

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of `dir` equal to `name` without regard to ASCII case, or "" when none.
std::string findNoCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string toNativeSeparators(std::string_view path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string resolvePath(std::string_view path) {
    std::string p = toNativeSeparators(path);
    // An existing spelling skips every folder scan; an empty path returns here, before p[0] and
    // p.back() are read.
    if (p.empty() || exists(p)) return p;

    std::vector<std::string> parts;
    size_t i = 0;
    bool absolute = p[0] == '/';
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        // Doubled slashes give no component, so "a//b" comes back as "a/b".
        if (j > i) parts.emplace_back(p.substr(i, j - i));
        i = j + 1;
    }
    bool trailingSlash = p.back() == '/';

    std::string cur = absolute ? "/" : "";
    bool matching = true;
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string dir = cur.empty() ? "." : cur;
        std::string next = part;
        // Once a component has matched nothing, its folder is missing, so later components are not
        // scanned.
        if (matching && part != "." && part != "..") {
            std::string candidate = (cur.empty() ? "" : cur) + part;
            if (!exists(candidate)) {
                std::string hit = findNoCase(dir, part);
                if (!hit.empty()) {
                    next = hit;
                } else {
                    matching = false;
                }
            }
        }
        cur += next;
        if (k + 1 < parts.size()) cur += "/";
    }
    if (trailingSlash && !cur.empty() && cur.back() != '/') cur += "/";
    return cur;
}

bool pathExists(std::string_view path) { return exists(resolvePath(path)); }

}  // namespace ports
