/*
 * Treats NotSupported as success and any other failed flush as a failure, which CheckFlush raises
 * as EWriteError.
 */
#include "files/Flushes.h"

#include "files/PlatformErrors.h"

namespace sveltra {

bool FlushFailed(const os::IoStatus& flushed)
{
    return !flushed.ok() && flushed.kind != os::ErrorKind::NotSupported;
}

void CheckFlush(const os::IoStatus& flushed)
{
    if (FlushFailed(flushed)) throw EWriteError();
}

} // namespace sveltra
