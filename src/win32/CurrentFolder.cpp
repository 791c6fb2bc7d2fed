/*
 * Converts between the file layer's paths and the form the system shows. The layer speaks UTF-8
 * with "/", the window UTF-16 with "\", so "C:/Site" shows as "C:\Site".
 */
#include "win32/CurrentFolder.h"

#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"
#include "win32/WideText.h"

#include <algorithm>

namespace sveltra::win32 {

namespace {

// The file layer writes "/" where the system shows "\".
std::wstring Shown(const std::string& layerPath)
{
    std::wstring path = Wide(layerPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

} // namespace

std::wstring CurrentFolder()
{
    const os::Result<std::string> folder = os::CurrentFolder();
    // A folder that cannot be read gives an empty string, not an exception.
    return folder ? Shown(*folder) : std::wstring();
}

std::wstring EnterFolder(const std::wstring& folder)
{
    const os::IoStatus status = os::ChangeFolder(Utf8(folder));
    if (!status.ok())
        throw EInOutError(status);
    // Read back rather than returning `folder`, so the caller gets the system's spelling.
    return CurrentFolder();
}

// The status is dropped unread.
void ReturnToFolder(const std::wstring& folder) noexcept { (void)os::ChangeFolder(Utf8(folder)); }

std::wstring ShownPath(const std::string& layerPath) { return Shown(layerPath); }

std::string LayerPath(const std::wstring& shownPath)
{
    std::string path = Utf8(shownPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace sveltra::win32
