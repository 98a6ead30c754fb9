#!/usr/bin/python3
"""A file system that loses what was not flushed, for power-cut runs.

    cutfs.py BACKING MOUNTPOINT

Mounts BACKING at MOUNTPOINT (FUSE, in the foreground). Every write to a file is held in
this process's memory and shown to readers; only fsync/fdatasync of the file writes what
is held to BACKING and flushes it there. Killing this process with SIGKILL is the power
cut: BACKING then holds exactly what was flushed. Making, renaming, linking and removing
files reach BACKING at once (as if every folder were flushed straight away). Byte-range
locks and flock are left to the kernel, which keeps them among the processes of this
machine.
"""
import errno
import os
import sys
import threading

import fusepy

BLOCK = 4096


class Held:
    """A file's content with writes not yet flushed, and which blocks they touched."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.blocks = set()
        self.flushedSize = len(data)


class CutFS(fusepy.Operations):
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.held = {}  # (dev, ino) -> Held
        self.mu = threading.RLock()

    def _p(self, path):
        return os.path.join(self.root, path.lstrip('/'))

    def _key(self, real):
        st = os.lstat(real)
        return (st.st_dev, st.st_ino)

    def _held(self, real, load=True):
        key = self._key(real)
        h = self.held.get(key)
        if h is None and load:
            with open(real, 'rb') as f:
                h = Held(f.read())
            self.held[key] = h
        return h

    # --- names -------------------------------------------------------------------

    def getattr(self, path, fh=None):
        real = self._p(path)
        try:
            st = os.lstat(real)
        except FileNotFoundError:
            raise fusepy.FuseOSError(errno.ENOENT)
        attrs = {k: getattr(st, k) for k in ('st_atime', 'st_ctime', 'st_gid', 'st_mode', 'st_mtime', 'st_nlink',
                                             'st_size', 'st_uid')}
        with self.mu:
            h = self.held.get((st.st_dev, st.st_ino))
            if h is not None:
                attrs['st_size'] = len(h.data)
        return attrs

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self._p(path))

    def access(self, path, mode):
        if not os.access(self._p(path), mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._p(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._p(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._p(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._p(path), mode)

    def rmdir(self, path):
        os.rmdir(self._p(path))

    def unlink(self, path):
        os.unlink(self._p(path))

    def rename(self, old, new):
        os.rename(self._p(old), self._p(new))

    def link(self, target, source):
        os.link(self._p(source), self._p(target))

    def statfs(self, path):
        st = os.statvfs(self._p(path))
        return {k: getattr(st, k) for k in ('f_bavail', 'f_bfree', 'f_blocks', 'f_bsize', 'f_favail', 'f_ffree',
                                            'f_files', 'f_flag', 'f_frsize', 'f_namemax')}

    # --- contents ------------------------------------------------------------------

    def open(self, path, flags):
        real = self._p(path)
        if flags & os.O_TRUNC:
            self.truncate(path, 0)
        return os.open(real, os.O_RDONLY)

    def create(self, path, mode, fi=None):
        real = self._p(path)
        fd = os.open(real, os.O_RDONLY | os.O_CREAT, mode)
        with self.mu:
            h = self._held(real)
            if h.data:
                h.blocks.update(range(0, (len(h.data) + BLOCK - 1) // BLOCK))
                h.data = bytearray()
        return fd

    def read(self, path, size, offset, fh):
        with self.mu:
            st = os.fstat(fh)
            h = self.held.get((st.st_dev, st.st_ino))
            if h is not None:
                return bytes(h.data[offset:offset + size])
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        with self.mu:
            h = self._held(self._p(path))
            end = offset + len(data)
            if len(h.data) < end:
                h.data.extend(b'\0' * (end - len(h.data)))
            h.data[offset:end] = data
            h.blocks.update(range(offset // BLOCK, (end + BLOCK - 1) // BLOCK))
        return len(data)

    def truncate(self, path, length, fh=None):
        with self.mu:
            h = self._held(self._p(path))
            if length < len(h.data):
                del h.data[length:]
            else:
                h.blocks.update(range(len(h.data) // BLOCK, (length + BLOCK - 1) // BLOCK))
                h.data.extend(b'\0' * (length - len(h.data)))

    def fsync(self, path, datasync, fh):
        with self.mu:
            real = self._p(path)
            h = self._held(real, load=False)
            if h is None:
                return 0
            fd = os.open(real, os.O_WRONLY)
            try:
                for b in sorted(h.blocks):
                    chunk = h.data[b * BLOCK:(b + 1) * BLOCK]
                    if chunk:
                        os.pwrite(fd, bytes(chunk), b * BLOCK)
                os.ftruncate(fd, len(h.data))
                os.fsync(fd)
            finally:
                os.close(fd)
            h.blocks.clear()
            h.flushedSize = len(h.data)
        return 0

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    fusepy.FUSE(CutFS(sys.argv[1]), sys.argv[2], foreground=True, nothreads=False, allow_other=False)
    return 0


if __name__ == '__main__':
    sys.exit(main())
