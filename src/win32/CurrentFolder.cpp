#include "win32/CurrentFolder.h"

#include "files/PlatformErrors.h"

#include <windows.h>

namespace sveltra::win32 {

std::wstring CurrentFolder()
{
    std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

std::wstring EnterFolder(const std::wstring& folder)
{
    if (!::SetCurrentDirectoryW(folder.c_str()))
        throw EInOutError(static_cast<int>(::GetLastError()));
    return CurrentFolder();
}

void ReturnToFolder(const std::wstring& folder) noexcept { ::SetCurrentDirectoryW(folder.c_str()); }

} // namespace sveltra::win32
