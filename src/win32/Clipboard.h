#pragma once
// Text onto the system clipboard.

#include <windows.h>

#include <string_view>

namespace sveltra::win32 {

// Puts `text` on the clipboard as Unicode text, for `owner`; false when the
// clipboard could not be had.
bool CopyToClipboard(HWND owner, std::u16string_view text);

} // namespace sveltra::win32
