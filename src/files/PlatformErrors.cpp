#include "PlatformErrors.h"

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

EWriteError::EWriteError()
    : EPlatformError("Stream write error")
{
}

EReadError::EReadError()
    : EPlatformError("Stream read error")
{
}

EInOutError::EInOutError(const os::IoStatus& status)
    : EPlatformError(os::ErrorText(status))
    , status_(status)
{
}

EInOutError::EInOutError(int errorCode) : EInOutError(os::StatusOfCode(errorCode)) {}

std::string WithFullStop(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

} // namespace sveltra
