#pragma once
// Whether a flush to disk worked, for every flush of the save: a failed flush
// fails the files it was for, except where the file system only says that it
// cannot flush that kind of file at all.

namespace sveltra {

// True for the answers of a file system that has no flush for this file or
// folder, so nothing of it waits in memory to be lost: EINVAL and EROFS (what
// fsync gives for objects without synchronization, such as folders on some
// network and FUSE file systems, and on read-only mounts), ENOTSUP/EOPNOTSUPP
// and ENOSYS (a file system or FUSE server without the operation). EIO, ENOSPC,
// EDQUOT and the rest mean written bytes may never reach the disk.
bool FlushNotSupported(int error);

// True when `result` (of fsync, fdatasync or syncfs, with errno set on -1)
// is a failure that counts: not success, and not FlushNotSupported.
bool FlushFailed(int result);
// Raises EWriteError when FlushFailed(result).
void CheckFlush(int result);

} // namespace sveltra
