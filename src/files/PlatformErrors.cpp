#include "PlatformErrors.h"

#include <cstring>
#include <utility>

namespace sveltra {

EFileError::EFileError(std::string text, const std::string& path, int reason)
    : EPlatformError(text + " " + path)
    , text_(std::move(text))
    , path_(path)
    , reason_(reason)
{
}

EFOpenError::EFOpenError(const std::string& path)
    : EFileError("Cannot open file", path, 0)
{
}

EFCreateError::EFCreateError(const std::string& path, int reason)
    : EFileError("Cannot create file", path, reason)
{
}

EFChangedError::EFChangedError(const std::string& path)
    : EFileError("Cannot save changed file", path, 0)
{
}

EFNotRestoredError::EFNotRestoredError(const std::string& path, const std::string& copy)
    : EPlatformError(RecoveryText(path, copy)), path_(path), copy_(copy)
{
}

std::string RecoveryText(const std::string& path, const std::string& copy)
{
    if (copy.empty()) return path + ": restored after an interrupted rewrite";
    return path + ": not restored after an interrupted rewrite, its old bytes are in " + copy;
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
