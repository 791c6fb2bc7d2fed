/*
 * Copies UTF-16 text to the clipboard through movable global memory holding the text and a closing
 * zero; once the clipboard takes that memory it is the clipboard's, and on every failure after
 * allocation the memory is freed here.
 */
#include "win32/Clipboard.h"

#include <cstring>

namespace sveltra::win32 {

bool CopyToClipboard(HWND owner, std::u16string_view text)
{
    // One unit more than the text for the closing zero, so an empty view still gets a one-unit
    // block.
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!memory)
        return false;
    auto* to = static_cast<char16_t*>(::GlobalLock(memory));
    std::memcpy(to, text.data(), text.size() * sizeof(char16_t));
    to[text.size()] = u'\0';
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        return false;
    }
    ::EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    const bool taken = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    if (!taken)
        ::GlobalFree(memory);
    return taken;
}

} // namespace sveltra::win32
