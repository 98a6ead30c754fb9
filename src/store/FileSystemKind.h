#pragma once
// Which kind of file system a table file is on, for the share mode of its opens.
//
// On a local disk a share mode is an flock() (shared or exclusive) plus a one-byte fcntl
// lock at 0x7FFFFFFF: the reference runtime's processes on the same machine rely on the
// flock. On a network file system the Linux client does not keep flock() to itself: NFS
// turns it into a byte-range lock of the whole file on the server, which collides with
// other workstations' record locks, and on SMB/CIFS what it does depends on the mount
// options. There the share byte alone carries the share mode.
#include <string>

namespace store {

enum class FileSystemKind { Local, Network };

// The environment variable naming folders (separated by ':') whose files count as on a
// network file system whatever statfs says: for a network mount the program does not
// recognise (a FUSE file system of another kind), and for tests of the network behaviour
// on a local disk.
inline constexpr const char* kNetworkPathsVariable = "TRUCKSCALE_NETWORK_PATHS";

// The kind of the file system of the open file `fd` at `path` (an absolute path or one
// relative to the current folder): Network for a path under a folder of
// TRUCKSCALE_NETWORK_PATHS, or for NFS, SMB/CIFS, FUSE, 9P, Ceph, AFS or Coda by fstatfs;
// Local otherwise (also when fstatfs fails).
FileSystemKind fileSystemOf(int fd, const std::string& path);

// Whether a statfs f_type is one of the network (or possibly network) file systems above.
bool isNetworkFileSystemType(long type);

}  // namespace store
