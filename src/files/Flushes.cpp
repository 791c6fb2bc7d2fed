#include "Flushes.h"

#include "PlatformErrors.h"

#include <cerrno>

namespace sveltra {

bool FlushNotSupported(int error)
{
    if (error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS) return true;
#if EOPNOTSUPP != ENOTSUP // one value on Linux, two elsewhere
    if (error == EOPNOTSUPP) return true;
#endif
    return false;
}

bool FlushFailed(int result) { return result != 0 && !FlushNotSupported(errno); }

void CheckFlush(int result)
{
    if (FlushFailed(result)) throw EWriteError();
}

} // namespace sveltra
