#pragma once
// Whether a flush to disk worked, for every flush of the save: a failed flush
// fails the files it was for, except where the file system only says that it
// cannot flush that kind of file at all (os::ErrorKind::NotSupported: a flush
// of a file or folder with nothing that waits in memory to be lost).

#include "files/SystemFiles.h"

namespace sveltra {

// True when `flushed` is a failure that counts: not success, and not
// NotSupported.
bool FlushFailed(const os::IoStatus& flushed);
// Raises EWriteError when FlushFailed(flushed).
void CheckFlush(const os::IoStatus& flushed);

} // namespace sveltra
