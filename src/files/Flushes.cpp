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

void CheckFlush(int result)
{
    if (result != 0 && !FlushNotSupported(errno)) throw EWriteError();
}

} // namespace sveltra
