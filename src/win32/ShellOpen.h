#pragma once
// Hands a file or an address to the system shell: the program associated
// with it opens it. Never a command line: the path goes to the shell as the
// one thing to open. The shell's answer is not examined.

#include <windows.h>

#include <string>

namespace sveltra::win32 {

// The shell's "open" on a file (an HTML file: the default browser).
void OpenFileWithShell(HWND owner, const std::wstring& path);
// An address's default action ("http://": the browser, "mailto:": the mail
// program).
void OpenAddressWithShell(HWND owner, const std::wstring& address);

} // namespace sveltra::win32
