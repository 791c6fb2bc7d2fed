#include "win32/WideText.h"

#include "files/WindowsText.h"

#include <algorithm>

namespace sveltra::win32 {

// The file layer's own conversion, so that a name with a lone surrogate
// that the layer listed comes back to it as the same bytes.
std::wstring Wide(std::string_view utf8) { return os::WideFromUtf8(utf8); }

std::string Utf8(std::wstring_view wide) { return os::Utf8FromWide(wide); }

std::wstring ShownPath(std::string_view layerPath)
{
    std::wstring path = Wide(layerPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string LayerPath(std::wstring_view shownPath)
{
    std::string path = Utf8(shownPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace sveltra::win32
