#pragma once
// UTF-8 as the file layer speaks it, UTF-16 as Windows does. A Windows name
// may hold a lone surrogate; it travels as the three bytes UTF-8 would give
// it (WTF-8), so that every name listed can be opened again.

#include <string>
#include <string_view>

namespace sveltra::os {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The lower case of a character of the basic plane as Windows folds names,
// whatever the C library's locale (whose towlower() folds only ASCII in the
// "C" locale and stops at U+FFFF everywhere).
char32_t LowerCaseOf(char32_t c);
// `name` in upper case as the file system folds names to compare them.
std::wstring UpperCaseName(std::wstring_view name);

} // namespace sveltra::os
