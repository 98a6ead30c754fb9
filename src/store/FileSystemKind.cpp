/*
 * Decides whether an open table file counts as on a network file system. It first checks the
 * colon-separated folder list in the environment variable, comparing absolute, lexically
 * normalised paths. Otherwise it goes by the f_type that fstatfs reports for the descriptor.
 */
#include "store/FileSystemKind.h"

#include <sys/vfs.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace store {

namespace {

// Whether `path` lies in `folder` or is that folder.
bool inFolder(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // The match must end at a separator, so "/data" does not contain "/database". "/" itself
    // contains every path, since the byte after it is not a second '/'.
    if (folder.empty() || path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

bool namedNetworkPath(const std::string& path) {
    const char* list = std::getenv(kNetworkPathsVariable);
    if (!list || !*list) return false;
    std::error_code ec;
    // Only lexical normalisation is done: ".." and "." are folded, but symbolic links are not
    // followed.
    const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            const std::string f = std::filesystem::absolute(std::string(folder), ec).lexically_normal().string();
            if (inFolder(full, f)) return true;
        }
        // The last entry has no colon after it; empty entries between colons are skipped.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

bool isNetworkFileSystemType(long type) {
    // Only the low 32 bits are compared, so a magic value that arrives sign-extended in the long
    // still matches.
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFUL) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs, a user-space SMB or NFS client, ...)
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
        case 0x5346414FUL:  // AFS
        case 0x73757245UL:  // Coda
            return true;
        default: return false;
    }
}

FileSystemKind fileSystemOf(int fd, const std::string& path) {
    if (namedNetworkPath(path)) return FileSystemKind::Network;
    struct statfs fs {};
    // A failed fstatfs counts as Local.
    if (::fstatfs(fd, &fs) != 0) return FileSystemKind::Local;
    return isNetworkFileSystemType(static_cast<long>(fs.f_type)) ? FileSystemKind::Network : FileSystemKind::Local;
}

}  // namespace store
