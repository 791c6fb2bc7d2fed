/*
 * Two thin wrappers over ShellExecuteW: a file goes through the "open" verb, an address through
 * its default verb.
 */
#include "win32/ShellOpen.h"

#include <shellapi.h>

namespace sveltra::win32 {

void OpenFileWithShell(HWND owner, const std::wstring& path)
{
    ::ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenAddressWithShell(HWND owner, const std::wstring& address)
{
    ::ShellExecuteW(owner, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace sveltra::win32
