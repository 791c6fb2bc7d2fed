#pragma once
// Texts and paths at the edge of the Windows API: the windows speak UTF-16
// and show paths with "\", the window logic and the file layer speak UTF-8
// with "/" (and take "\" as well).

#include <string>
#include <string_view>

namespace sveltra::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A path of the file layer ("C:/Site") as the system shows it ("C:\Site"),
// and back.
std::wstring ShownPath(std::string_view layerPath);
std::string LayerPath(std::wstring_view shownPath);

} // namespace sveltra::win32
