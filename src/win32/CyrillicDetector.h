#pragma once
// The system's own guess at a text's single-byte Cyrillic code page, asked
// of the multi-language service (MLang).

#include <string>
#include <string_view>

namespace sveltra::win32 {

// The converter name ("WINDOWS-1251", "KOI8-R", "IBM866" ...) of the Cyrillic
// code page the service finds most likely for `sample`; empty when it names
// none of them, or cannot be asked (wine's service answers no text at all).
std::string DetectCyrillicCodePage(std::string_view sample);

} // namespace sveltra::win32
