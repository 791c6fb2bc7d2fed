#pragma once
// Texts at the edge of the Windows API: the windows speak UTF-16, the file
// layer and the optimizer's messages UTF-8.

#include <string>
#include <string_view>

namespace sveltra::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace sveltra::win32
