#include "win32/WideText.h"

#include "files/WindowsText.h"

namespace sveltra::win32 {

// The file layer's own conversion, so that a name with a lone surrogate
// that the layer listed comes back to it as the same bytes.
std::wstring Wide(std::string_view utf8) { return os::WideFromUtf8(utf8); }

std::string Utf8(std::wstring_view wide) { return os::Utf8FromWide(wide); }

} // namespace sveltra::win32
