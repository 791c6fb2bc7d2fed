#include "PlatformErrors.h"

#include <cstring>

namespace sveltra {

EFOpenError::EFOpenError(const std::string& path)
    : EPlatformError("Cannot open file " + path)
{
}

EFCreateError::EFCreateError(const std::string& path)
    : EPlatformError("Cannot create file " + path)
{
}

EFChangedError::EFChangedError(const std::string& path)
    : EPlatformError("Cannot save changed file " + path)
{
}

EFNotRestoredError::EFNotRestoredError(const std::string& path, const std::string& copy)
    : EPlatformError(path + ": not restored after an interrupted rewrite, its old bytes are in " + copy)
{
}

EWriteError::EWriteError()
    : EPlatformError("Stream write error")
{
}

EReadError::EReadError()
    : EPlatformError("Stream read error")
{
}

EInOutError::EInOutError(int errorCode)
    : EPlatformError(std::strerror(errorCode))
    , code_(errorCode)
{
}

std::string WithFullStop(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

} // namespace sveltra
